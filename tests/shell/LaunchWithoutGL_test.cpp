// The game started as its own process on a machine that makes no OpenGL ES 2 context: the launch ends
// with a log line and exit status 1, not with a crash.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace {

// Runs the game executable with `extraEnvironment` added to the offscreen test environment; its standard
// output and error go to `outputPath`. Answers the exit status (-1 when it did not exit normally).
int runGame(const std::vector<std::string>& extraEnvironment, const std::string& dataFolder,
            const std::string& outputPath) {
    return fern_test::runInChild([&] {
        const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0) return 126;
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::close(out);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        ::setenv("FERN_DATA_DIR", dataFolder.c_str(), 1);
        for (const std::string& assignment : extraEnvironment)
            ::putenv(const_cast<char*>(assignment.c_str()));
        char program[] = FERN_GAME_EXECUTABLE;
        char frames[] = "--frames";
        char count[] = "2";
        char* argv[] = {program, frames, count, nullptr};
        ::execv(program, argv);
        return 127;
    });
}

TEST(LaunchWithoutGL, NoES2ContextEndsTheLaunchWithALogLineAndStatusOne) {
    fern_test::TemporaryFolder folder;
    const std::string output = folder.file("output.txt");
    // Mesa then offers nothing above ES 1.1, so asking for an ES 2 context fails.
    const int status = runGame({"MESA_GLES_VERSION_OVERRIDE=1.1"}, folder.path(), output);
    const std::string log = fern_test::readFile(output);
    if (log.find("cannot create an OpenGL ES 2.0 context") == std::string::npos) {
        GTEST_SKIP() << "this GL driver still made a context:\n" << log;
    }
    EXPECT_EQ(status, 1) << log;
    EXPECT_NE(log.find("OpenGL ES 2.O is required."), std::string::npos) << log;
    EXPECT_NE(log.find("no OpenGL ES 2 view can be made; the game cannot start"), std::string::npos) << log;
}

}  // namespace
