#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace fern_test {

// The checkout the scripts under test come from.
inline const std::string kSourceDir = FERN_SOURCE_DIR;

// What a shell command ended with, and all it wrote to stdout and stderr.
struct ScriptOutcome {
    int status = -1;
    std::string output;
};

inline ScriptOutcome runScript(const std::string& command) {
    ScriptOutcome outcome;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return outcome;
    char buffer[4096];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, read);
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

}  // namespace fern_test
