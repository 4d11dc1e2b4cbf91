// The game run headless as its own process, the way scripts/run-game runs it: the scripted play writes
// the title, a moment of play and the result after the missed jump, and every run writes the same three
// pictures, however busy the machine is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameProcess.h"
#include "renderer/Image.h"
#include "support/GLTestFixture.h"
#include "support/TemporaryFolder.h"

namespace {

// Runs the game with a fresh data folder; its output goes to "output.txt" in `folder`, its screenshots
// to "shots". Answers the exit status (-1 when it did not exit normally).
int runHeadless(const fern_test::TemporaryFolder& folder, const std::vector<std::string>& environment = {},
                const std::string& workingFolder = {}) {
    const std::string output = folder.file("output.txt");
    const std::string data = folder.file("data");
    const std::string shots = folder.file("shots");
    folder.write("data/.keep", "");
    folder.write("shots/.keep", "");
    return fern_test::runGameProcess({"--frames", "2", "--screenshots", shots}, data, output, environment,
                                     workingFolder);
}

Pixel pixelAt(const fern::Image& image, int x, int y) {
    const unsigned char* p = image.getData() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    return Pixel{p[0], p[1], p[2], p[3]};
}

TEST(HeadlessRun, EveryRunShowsTheSameTitlePlayAndResult) {
    fern_test::TemporaryFolder first;
    fern_test::TemporaryFolder second;
    for (const fern_test::TemporaryFolder* run : {&first, &second}) {
        const int status = runHeadless(*run);
        ASSERT_EQ(status, 0) << fern_test::readFile(run->file("output.txt"));
    }
    for (const char* shot : {"title.png", "play.png", "result.png"}) {
        const std::string picture = fern_test::readFile(first.file(std::string("shots/") + shot));
        ASSERT_FALSE(picture.empty()) << shot;
        EXPECT_TRUE(picture == fern_test::readFile(second.file(std::string("shots/") + shot)))
            << shot << " differs between two runs";
    }

    // The result after the missed jump: its three buttons, green, blue and purple, down the lower half
    // of the default phone's 640 x 1136 canvas. In a round still going on, the lake and hills are there.
    fern::Image result;
    ASSERT_TRUE(result.initWithImageFile(first.file("shots/result.png")));
    ASSERT_EQ(result.getWidth(), 640);
    ASSERT_EQ(result.getHeight(), 1136);
    const Pixel again = pixelAt(result, 200, 740);
    const Pixel menu = pixelAt(result, 200, 875);
    const Pixel ranks = pixelAt(result, 200, 995);
    EXPECT_TRUE(again.g > 180 && again.r < 140 && again.b < 120) << again;
    EXPECT_TRUE(menu.b > 200 && menu.r < 110 && menu.g < 190) << menu;
    EXPECT_TRUE(ranks.r > 140 && ranks.b > 200 && ranks.g < 140) << ranks;
}

// Built by hand and started from another folder, with no resource folder named: the game finds its
// pictures beside itself, as a bundle holds them, and shows the title it shows from the checkout's res/.
TEST(HeadlessRun, AGameStartedFromElsewhereFindsItsPicturesBesideIt) {
    fern_test::TemporaryFolder named;
    fern_test::TemporaryFolder beside;
    ASSERT_EQ(runHeadless(named), 0) << fern_test::readFile(named.file("output.txt"));
    ASSERT_EQ(runHeadless(beside, {"FERN_RESOURCE_DIR="}, beside.path()), 0)
        << fern_test::readFile(beside.file("output.txt"));
    const std::string output = fern_test::readFile(beside.file("output.txt"));
    EXPECT_EQ(output.find("no image"), std::string::npos) << output;
    for (const char* shot : {"title.png", "play.png", "result.png"}) {
        EXPECT_TRUE(fern_test::readFile(named.file(std::string("shots/") + shot)) ==
                    fern_test::readFile(beside.file(std::string("shots/") + shot)))
            << shot << " differs from the one drawn from the checkout's res/";
    }
}

}  // namespace
