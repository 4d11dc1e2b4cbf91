// The work the game starts on workers after its launch (the fonts, the heap's reserve): it starts once the
// first frame is on screen, and a quit never waits for it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "GameProcess.h"
#include "host/views/TextRenderer.h"
#include "shell/ios/ProgramHeap.h"
#include "support/ChildProcess.h"
#include "support/ProcessThreads.h"
#include "support/TemporaryFolder.h"

namespace {

// Workers started during the launch slow it down: the game's first frame comes before either starts.
TEST(BackgroundWork, StartsOnlyOnceTheFirstFrameIsDrawn) {
    fern_test::TemporaryFolder folder;
    folder.write("data/.keep", "");
    const int status = fern_test::runGameProcess({"--frames", "10", "--log-first-frame"}, folder.file("data"),
                                                 folder.file("output.txt"));
    const std::string output = fern_test::readFile(folder.file("output.txt"));
    ASSERT_EQ(status, 0) << output;
    const size_t firstFrame = output.find("first frame drawn at");
    ASSERT_NE(firstFrame, std::string::npos) << output;
    for (const char* started : {"host: preparing the fonts on a worker", "ProgramHeap: writing over"}) {
        const size_t at = output.find(started);
        ASSERT_NE(at, std::string::npos) << started << " never\n" << output;
        EXPECT_GT(at, firstFrame) << started << " before the first frame\n" << output;
    }
}

// A quit right after the launch, on a machine so busy that the workers get next to no processor, and
// with the fonts' configuration on a disk that does not answer (a pipe no one writes): the process still
// ends, at once.
TEST(BackgroundWork, AQuitDoesNotWaitForIt) {
    // The fonts must not have been made already, by a test before this one.
    if (!fern_test::inAProcessOfItsOwn()) return;
    fern_test::TemporaryFolder folder;
    const std::string configuration = folder.file("fonts.conf");
    ASSERT_EQ(::mkfifo(configuration.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"the fonts' preparation",
         [&] {
             ::setenv("FONTCONFIG_FILE", configuration.c_str(), 1);
             host::TextRenderer::prepareInBackground();
         }},
        {"the heap's reserve", [] { ProgramHeap::reserve(); }},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(fern_test::exitsWhileItsThreadsAreStarved(c.start, 10)) << "a quit waited for " << c.what;
    }
}

}  // namespace
