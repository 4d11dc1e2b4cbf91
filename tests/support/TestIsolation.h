#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace fern_test {

// Gives every test the process as a fresh one would have it, whatever ran before: installed in every test
// program (support/TestMain.cpp), so the programs pass run whole, filtered, repeated and shuffled.
//
// Before each test: a data folder of its own (FERN_DATA_DIR, removed after the test).
// After each test, in this order: the director is purged (with its caches, search paths, settings store,
// scenes and listeners); the engine's, the game's and the promotion layer's other process-wide objects
// are let go of; the host's services go back to their launch state (clock, main queue, display links and
// timers, application, device, notification centre, settings store, alerts, typing, scripted services and
// recorders); the bundle's resource folder, the environment, the working folder and the locale are put
// back as the program started with them.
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
