#pragma once

// The game executable started as its own process, offscreen, the way scripts/run-game runs it headless.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace fern_test {

// Runs the game with `arguments` after its name, its data in `dataFolder` and `extraEnvironment`
// ("NAME=value") added to the offscreen environment; standard output and error go to `outputPath`.
// Resources come from the checkout's res/ unless the environment names others. The game runs in
// `workingFolder` when one is given. Answers the exit status (-1 when it did not exit normally).
inline int runGameProcess(const std::vector<std::string>& arguments, const std::string& dataFolder,
                          const std::string& outputPath,
                          const std::vector<std::string>& extraEnvironment = {},
                          const std::string& workingFolder = {}) {
    return runInChild([&] {
        if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) return 126;
        const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0) return 126;
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::close(out);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        ::setenv("FERN_DATA_DIR", dataFolder.c_str(), 1);
        ::setenv("FERN_RESOURCE_DIR", FERN_GAME_RES_DIR, 1);
        for (const std::string& assignment : extraEnvironment)
            ::putenv(const_cast<char*>(assignment.c_str()));
        std::vector<std::string> words{FERN_GAME_EXECUTABLE};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        return 127;
    });
}

}  // namespace fern_test
