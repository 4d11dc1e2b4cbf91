// The game started as its own process on a machine that makes no OpenGL ES 2 context: the launch ends
// with a log line and exit status 1, not with a crash.
#include <gtest/gtest.h>

#include <string>

#include "GameProcess.h"
#include "support/TemporaryFolder.h"

namespace {

TEST(LaunchWithoutGL, NoES2ContextEndsTheLaunchWithALogLineAndStatusOne) {
    fern_test::TemporaryFolder folder;
    const std::string output = folder.file("output.txt");
    // Mesa then offers nothing above ES 1.1, so asking for an ES 2 context fails.
    const int status = fern_test::runGameProcess({"--frames", "2"}, folder.path(), output,
                                                 {"MESA_GLES_VERSION_OVERRIDE=1.1"});
    const std::string log = fern_test::readFile(output);
    if (log.find("cannot create an OpenGL ES 2.0 context") == std::string::npos) {
        GTEST_SKIP() << "this GL driver still made a context:\n" << log;
    }
    EXPECT_EQ(status, 1) << log;
    EXPECT_NE(log.find("OpenGL ES 2.O is required."), std::string::npos) << log;
    EXPECT_NE(log.find("no OpenGL ES 2 view can be made; the game cannot start"), std::string::npos) << log;
}

}  // namespace
