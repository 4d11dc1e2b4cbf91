#include "support/TestIsolation.h"

#include <clocale>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <unistd.h>

#include "base/ResetRegistry.h"
#include "host/app/LaunchRegistry.h"
#include "host/data/Bundle.h"
#include "support/GLRecorder.h"
#include "support/TemporaryFolder.h"

extern char** environ;

namespace fern_test {

namespace {

constexpr const char* kDataFolderVariable = "FERN_DATA_DIR";

std::unique_ptr<TemporaryFolder> s_dataFolder;

std::map<std::string, std::string> currentEnvironment() {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const size_t equals = text.find('=');
        if (equals == std::string::npos) continue;
        variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return variables;
}

void restoreEnvironment(const std::map<std::string, std::string>& wanted) {
    for (const auto& [name, value] : currentEnvironment()) {
        if (!wanted.count(name)) ::unsetenv(name.c_str());
    }
    for (const auto& [name, value] : wanted) {
        const char* now = std::getenv(name.c_str());
        if (!now || value != now) ::setenv(name.c_str(), value.c_str(), 1);
    }
}

std::string workingFolder() {
    char path[PATH_MAX];
    return ::getcwd(path, sizeof path) ? path : "";
}

}  // namespace

void TestIsolation::OnTestProgramStart(const ::testing::UnitTest&) {
    _environment = currentEnvironment();
    _workingFolder = workingFolder();
    _locale = std::setlocale(LC_ALL, nullptr);
    _resourcePath = host::Bundle::main().resourcePath();
}

void TestIsolation::OnTestStart(const ::testing::TestInfo&) {
    s_dataFolder = std::make_unique<TemporaryFolder>();
    ::setenv(kDataFolderVariable, s_dataFolder->path().c_str(), 1);
}

void TestIsolation::OnTestEnd(const ::testing::TestInfo&) {
    // The game's, the promotion layer's, the shell's and the engine's objects first, while the host they
    // use is still as the test left it; then the host's. Each object registered its own step.
    fern::LaunchRegistry::runAll();
    host::LaunchRegistry::runAll();
    GLRecorder::showAllExtensions();
    GLRecorder::limitMaxTextureSize(0);
    if (host::Bundle::main().resourcePath() != _resourcePath)
        host::Bundle::main().setResourcePath(_resourcePath);
    restoreEnvironment(_environment);
    // The C library reads the time zone from the environment only when asked to.
    ::tzset();
    if (workingFolder() != _workingFolder && ::chdir(_workingFolder.c_str()) != 0) {
        ADD_FAILURE() << "cannot go back to the working folder " << _workingFolder;
    }
    std::setlocale(LC_ALL, _locale.c_str());
    s_dataFolder.reset();
}

}  // namespace fern_test
