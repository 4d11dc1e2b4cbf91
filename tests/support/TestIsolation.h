#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace fern_test {

// Gives every test the process as a fresh one would have it, whatever ran before: installed in every test
// program (support/TestMain.cpp), so the programs pass run whole, filtered, repeated and shuffled.
//
// Before each test: a data folder of its own (FERN_DATA_DIR, removed after the test).
// After each test: every process-wide object goes back to its state at launch, by the step it registered
// from its own source file (fern::LaunchRegistry for the game, the promotion layer, the shell and the
// engine, then host::LaunchRegistry for the host, each in its fixed order); then the GL recorder's
// settings, the bundle's resource folder, the environment, the working folder and the locale are put back
// as the program started with them.
//
// A test that brings up a GL surface purges the director itself while the surface's context is current
// (GLTestFixture does); by the time this runs, that context is gone.
class TestIsolation : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const ::testing::UnitTest& unitTest) override;
    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;

private:
    std::map<std::string, std::string> _environment;
    std::string _workingFolder;
    std::string _locale;
    std::string _resourcePath;
};

}  // namespace fern_test
