/*
 * Checks which event numbers an iOS video wrapper sends its owner, and how it sets up the player
 * it holds. The owner only records the numbers in order. A typical test sets a source, plays it
 * and runs the main queue until the player has judged the content, then compares the record. The
 * rest covers settings made before a player exists, the replacement of one player by the next, and
 * the player's view over the GL surface.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ios/FernEAGLView.h"
#include "support/GLTestFixture.h"
#include "support/MainQueue.h"
#include "support/TemporaryFolder.h"
#include "ui/ios/UIVideoViewWrapperIos.h"

namespace {

class RecordingOwner : public fern::ui::VideoPlayer {
public:
    void onPlayEvent(int event) override { events.push_back(event); }
    std::vector<int> events;
};

class VideoViewWrapperTest : public ::testing::Test {
protected:
    // Plays the wrapper's source and waits until its content was judged.
    void playAndLoad() {
        // The verdict is an optional that stays empty until loading is decided. Waiting for a
        // value, not for true, lets content that cannot load end the wait as well.
        wrapper.play();
        ASSERT_TRUE(
            fern_test::runMainQueueUntil([&] { return wrapper.moviePlayer()->isLoadable().has_value(); }));
    }

    fern_test::TemporaryFolder folder;
    // Declared before the wrapper, which holds its address: members are destroyed in reverse
    // order, so the owner outlives the wrapper.
    RecordingOwner owner;
    UIVideoViewWrapperIos wrapper{&owner};
};

TEST_F(VideoViewWrapperTest, ALocalFileReportsEachStateChange) {
    wrapper.setURL(UIVideoViewWrapperIos::kSourceFile, folder.write("intro.mp4", "movie"));
    playAndLoad();
    wrapper.pause();
    wrapper.resume();
    wrapper.resume();
    wrapper.moviePlayer()->endPlayback();
    wrapper.stop();
    // Play gives 0, pause 1, the first resume 0 and the second nothing, since it already plays.
    // The end of playback and the stop account for 1, 3, 2.
    EXPECT_EQ(owner.events, (std::vector<int>{0, 1, 0, 1, 3, 2}));
    // After a stop, resume does not start playback again, so the count stays at six.
    wrapper.resume();
    EXPECT_EQ(owner.events.size(), 6u);
}

TEST_F(VideoViewWrapperTest, AMissingFileStopsWithoutCompleting) {
    wrapper.setURL(UIVideoViewWrapperIos::kSourceFile, folder.file("missing.mp4"));
    playAndLoad();
    EXPECT_EQ(owner.events, (std::vector<int>{0, 2}));
    EXPECT_FALSE(*wrapper.moviePlayer()->isLoadable());
}

TEST_F(VideoViewWrapperTest, StopReportsStoppedAndTheFinishAddsNothing) {
    // Nothing waits for loading here, so the address need not answer.
    wrapper.setURL(UIVideoViewWrapperIos::kSourceURL, "http://127.0.0.1:1/live");
    EXPECT_EQ(wrapper.moviePlayer()->movieSourceType(), host::MovieSourceType::Streaming);
    wrapper.play();
    wrapper.stop();
    EXPECT_EQ(owner.events, (std::vector<int>{0, 2}));
}

TEST_F(VideoViewWrapperTest, ANewSourceReplacesThePlayerAndTakesTheStoredSettings) {
    // No source is set yet, so there is no player. These calls must do no harm, and full screen
    // reads back false with nothing to show it.
    wrapper.seekTo(3);
    wrapper.setVisible(false);
    wrapper.setFullScreenEnabled(true);
    EXPECT_FALSE(wrapper.isFullScreenEnabled());
    wrapper.pause();
    wrapper.stop();
    wrapper.setKeepRatioEnabled(true);
    wrapper.setFrame(10, 20, 160, 90);
    wrapper.setURL(UIVideoViewWrapperIos::kSourceFile, folder.write("a.mp4", "a"));

    host::MoviePlayer* first = wrapper.moviePlayer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->movieSourceType(), host::MovieSourceType::File);
    EXPECT_FALSE(first->allowsAirPlay());
    EXPECT_EQ(first->controlStyle(), host::MovieControlStyle::Embedded);
    EXPECT_EQ(first->scalingMode(), host::MovieScalingMode::AspectFit);
    EXPECT_EQ(first->view().backgroundColor(), host::Color::clear());
    // The stored frame is held back until the content has been judged; only then does the view
    // take 160 x 90.
    EXPECT_EQ(first->view().frame().size, (host::Size{0, 0}));
    playAndLoad();
    EXPECT_EQ(first->view().frame().size, (host::Size{160, 90}));
    EXPECT_EQ(first->view().frame().origin.x, 10);

    // With a player present, settings reach it at once.
    wrapper.setKeepRatioEnabled(false);
    EXPECT_EQ(first->scalingMode(), host::MovieScalingMode::Fill);
    wrapper.setFullScreenEnabled(true);
    EXPECT_TRUE(wrapper.isFullScreenEnabled());
    wrapper.seekTo(1.5f);
    EXPECT_DOUBLE_EQ(first->currentPlaybackTime(), 1.5);

    // Emptied so that any event from the player being replaced would show.
    owner.events.clear();
    wrapper.setURL(UIVideoViewWrapperIos::kSourceFile, folder.write("b.mp4", "b"));
    // The old player was stopped after it stopped being observed.
    EXPECT_TRUE(owner.events.empty());
    EXPECT_EQ(wrapper.moviePlayer()->scalingMode(), host::MovieScalingMode::Fill);
}

TEST_F(VideoViewWrapperTest, AMalformedStreamAddressNeverLoads) {
    testing::internal::CaptureStderr();
    wrapper.setURL(UIVideoViewWrapperIos::kSourceURL, "http://bad host/live");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is malformed"), std::string::npos);
    // A player exists even for a malformed address: playing reports 0, and the failed load then
    // reports 2.
    playAndLoad();
    EXPECT_EQ(owner.events, (std::vector<int>{0, 2}));
}

class VideoViewOnSurfaceTest : public GLTestFixture {};

TEST_F(VideoViewOnSurfaceTest, ThePlayersViewLiesOverTheSurface) {
    RecordingOwner owner;
    {
        // The inner block destroys the wrapper before the surface is checked again, which shows
        // that its view left with it.
        UIVideoViewWrapperIos wrapper(&owner);
        wrapper.setURL(UIVideoViewWrapperIos::kSourceFile, "/nonexistent.mp4");
        EXPECT_EQ(wrapper.moviePlayer()->view().superview(), &eaglView());
    }
    EXPECT_TRUE(eaglView().subviews().empty());
}

}  // namespace
