// The game service's screens as a player sees them: drawn over the game's frame, filled from the
// service, and closed with their Done button.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/app/ManualClock.h"
#include "host/app/RunLoop.h"
#include "host/services/GameCenter.h"
#include "host/services/GameCenterViewControllers.h"
#include "host/views/Button.h"
#include "host/views/Window.h"
#include "platform/ios/FernEAGLView.h"
#include "support/OverlayFixture.h"
#include "support/MainQueue.h"
#include "support/PlatformFixtures.h"
#include "support/TemporaryFolder.h"

namespace {

// Closes the screens as the game's helper does, and records that it was asked to.
class ClosingDelegate : public host::LeaderboardViewControllerDelegate,
                        public host::AchievementViewControllerDelegate {
public:
    explicit ClosingDelegate(host::ViewController& root) : _root(root) {}
    void leaderboardViewControllerDidFinish(host::LeaderboardViewController&) override {
        finished.push_back("leaderboard");
        _root.dismissViewController(true);
    }
    void achievementViewControllerDidFinish(host::AchievementViewController&) override {
        finished.push_back("achievements");
        _root.dismissViewController(true);
    }
    std::vector<std::string> finished;

private:
    host::ViewController& _root;
};

// The game's GL view at the back of the key window of a 320 x 568 phone at scale 2, and the root view
// controller's (clear) view over it; the engine's frame is plain blue. The local player is signed in.
class GameServiceScreens : public OverlayFixture {
protected:
    void SetUp() override {
        ::setenv("FERN_DATA_DIR", data.path().c_str(), 1);
        host::Clock::install(&clock);
        OverlayFixture::SetUp();
        root.setView(std::make_unique<host::View>());
        window.addSubview(eaglView());
        window.setRootViewController(&root);
        window.makeKeyAndVisible();
        center.setAuthenticateHandler([](host::ViewController*, const host::Error*) {});
        fern_test::runMainQueueFor(0.01);
        ASSERT_TRUE(center.isAuthenticated());
    }
    void TearDown() override {
        center.setAuthenticateHandler(nullptr);
        eaglView().removeFromSuperview();
        OverlayFixture::TearDown();
        host::Clock::install(nullptr);
    }

    // Lets a presentation or dismissal run to its end.
    void endTransition() {
        clock.advance(0.3);
        host::RunLoop::main().fireTimers();
    }

    static bool near(const Pixel& a, const Pixel& b, int tolerance) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    }

    static constexpr Pixel kBlue{0, 0, 255, 255};
    static constexpr Pixel kWhite{255, 255, 255, 255};
    static constexpr Pixel kBar{247, 247, 247, 255};
    static constexpr Pixel kInk{0, 0, 0, 255};
    static constexpr Pixel kTint{0, 122, 255, 255};
    fern_test::TemporaryFolder data;
    host::ManualClock clock;
    host::GameCenter& center = host::GameCenter::shared();
    host::Window window{{{0, 0}, {320, 568}}};
    host::ViewController root;
    ClosingDelegate delegate{root};
};

TEST_F(GameServiceScreens, TheLeaderboardShowsTheServicesScoresAndItsDoneButtonClosesIt) {
    // The game's one leaderboard, though none was named its default.
    center.reportScore({"com.example.score", 42, "", 0}, [](const host::Error*) {});
    fern_test::runMainQueueFor(0.01);

    host::LeaderboardViewController leaderboard;
    leaderboard.setLeaderboardDelegate(&delegate);
    root.presentViewController(leaderboard, true);
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return !leaderboard.rows().empty(); }, 2.0));
    ASSERT_EQ(leaderboard.rows().size(), 1u);
    EXPECT_EQ(leaderboard.rows()[0].text, "1   Player");
    EXPECT_EQ(leaderboard.rows()[0].detail, "42");

    endTransition();
    frame();
    // The screen covers the game: a bar at the top, white under it.
    EXPECT_TRUE(near(at(5, 5), kBar, 2)) << at(5, 5);
    EXPECT_TRUE(near(at(160, 400), kWhite, 2)) << at(160, 400);
    EXPECT_TRUE(near(at(315, 563), kWhite, 2)) << at(315, 563);
    // The title in the bar, Done in the tint on its right, the first row's player on the left and its
    // score on the right.
    EXPECT_GT(count({{70, 20}, {180, 44}}, kInk, 90), 30);
    EXPECT_GT(count({{250, 20}, {70, 44}}, kTint, 60), 20);
    EXPECT_EQ(count({{0, 20}, {70, 44}}, kTint, 60), 0);
    EXPECT_GT(count({{15, 64}, {140, 44}}, kInk, 90), 30);
    EXPECT_GT(count({{240, 64}, {65, 44}}, {143, 143, 148, 255}, 40), 10);
    EXPECT_EQ(count({{15, 120}, {290, 400}}, kInk, 90), 0);

    fern_test::tapWindow(window, fern_test::middleInWindow(leaderboard.doneButton()));
    EXPECT_EQ(delegate.finished, std::vector<std::string>{"leaderboard"});
    EXPECT_EQ(root.presentedViewController(), nullptr);
    frame();
    EXPECT_EQ(at(160, 400), kBlue);
    EXPECT_EQ(at(5, 5), kBlue);

    // Closed, the way is free for the next screen.
    host::AchievementViewController achievements;
    achievements.setAchievementDelegate(&delegate);
    root.presentViewController(achievements, true);
    EXPECT_EQ(root.presentedViewController(), &achievements);
    endTransition();
    fern_test::tapWindow(window, fern_test::middleInWindow(achievements.doneButton()));
    EXPECT_EQ(delegate.finished, (std::vector<std::string>{"leaderboard", "achievements"}));
    EXPECT_EQ(root.presentedViewController(), nullptr);
}

TEST_F(GameServiceScreens, TheAchievementsShowHowFarEachIsAndAnEmptyOrFailedAnswerSaysSo) {
    host::AchievementViewController achievements;
    achievements.setAchievementDelegate(&delegate);
    root.presentViewController(achievements, true);
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return !achievements.note().empty(); }, 2.0));
    EXPECT_EQ(achievements.note(), "No Achievements");
    frame();
    // The note in grey letters in the middle of the screen.
    EXPECT_GT(count({{15, 280}, {290, 80}}, {143, 143, 148, 255}, 40), 20);
    endTransition();
    fern_test::tapWindow(window, fern_test::middleInWindow(achievements.doneButton()));

    center.reportAchievement({"first.jump", 100}, [](const host::Error*) {});
    center.reportAchievement({"ten.hits", 50.5}, [](const host::Error*) {});
    fern_test::runMainQueueFor(0.01);
    root.presentViewController(achievements, true);
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return !achievements.rows().empty(); }, 2.0));
    ASSERT_EQ(achievements.rows().size(), 2u);
    EXPECT_EQ(achievements.rows()[0].text, "first.jump");
    EXPECT_EQ(achievements.rows()[0].detail, "Completed");
    EXPECT_EQ(achievements.rows()[1].text, "ten.hits");
    EXPECT_EQ(achievements.rows()[1].detail, "50%");
    endTransition();
    fern_test::tapWindow(window, fern_test::middleInWindow(achievements.doneButton()));

    host::LeaderboardViewController leaderboard;
    leaderboard.setLeaderboardDelegate(&delegate);
    center.failNext(host::GameCenter::Operation::LoadScores,
                    host::GameCenter::error(host::GameCenter::CommunicationsFailure, "offline"));
    root.presentViewController(leaderboard, true);
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return !leaderboard.note().empty(); }, 2.0));
    EXPECT_EQ(leaderboard.note(), "Game Center Unavailable");
    EXPECT_TRUE(leaderboard.rows().empty());
    endTransition();
    fern_test::tapWindow(window, fern_test::middleInWindow(leaderboard.doneButton()));
    EXPECT_EQ(root.presentedViewController(), nullptr);
}

TEST_F(GameServiceScreens, AnyStoredPercentIsShownBetweenNoneAndCompleted) {
    const std::pair<const char*, double> stored[] = {
        {"a", std::nan("")}, {"b", -INFINITY}, {"c", -1e300}, {"d", 1e300}, {"e", 99.9}};
    for (const auto& [identifier, percent] : stored) {
        center.reportAchievement({identifier, percent}, [](const host::Error*) {});
    }
    fern_test::runMainQueueFor(0.01);
    host::AchievementViewController achievements;
    root.presentViewController(achievements, false);
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return !achievements.rows().empty(); }, 2.0));
    std::vector<std::string> details;
    for (const auto& row : achievements.rows()) details.push_back(row.detail);
    EXPECT_EQ(details, (std::vector<std::string>{"0%", "0%", "0%", "Completed", "99%"}));
    root.dismissViewController(false);
}

}  // namespace
