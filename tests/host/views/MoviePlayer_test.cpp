/*
 * Drives a movie player through play, pause, stop and the end of playback, and checks the
 * notifications it posts and their order. A log observes one player and turns its notifications
 * into strings, so a whole run is compared as one list. Whether content can be loaded is settled
 * asynchronously, so the tests run the main queue until the answer or the expected lines arrive,
 * and only then assert.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "host/views/MoviePlayer.h"
#include "host/app/NotificationCenter.h"
#include "support/LocalHttpServer.h"
#include "support/MainQueue.h"
#include "support/TemporaryFolder.h"

namespace {

// The player's notifications as lines: "state N" and "finish REASON".
class PlayerLog {
public:
    // Both callbacks capture this log, and observe only the given player, so declare the log after
    // its player: it is then destroyed first and the reference stays valid.
    explicit PlayerLog(host::MoviePlayer& player) : _player(player) {
        auto& center = host::NotificationCenter::defaultCenter();
        center.addObserver(
            this, host::MoviePlayer::kPlaybackStateDidChangeNotification,
            [this](const host::Notification&) {
                // The state is read from the player on delivery, not taken from the notification.
                lines.push_back("state " + std::to_string(static_cast<int>(_player.playbackState())));
            },
            &player);
        center.addObserver(
            this, host::MoviePlayer::kPlaybackDidFinishNotification,
            [this](const host::Notification& n) {
                // Throws if the reason is absent or is stored as anything but an int.
                const int reason =
                    std::any_cast<int>(n.userInfo.at(host::MoviePlayer::kPlaybackDidFinishReasonUserInfoKey));
                lines.push_back("finish " + std::to_string(reason));
            },
            &player);
    }
    ~PlayerLog() { host::NotificationCenter::defaultCenter().removeObserver(this); }

    std::vector<std::string> lines;

private:
    host::MoviePlayer& _player;
};

TEST(MoviePlayer, ALocalFileLoadsAndFollowsTheStateMachine) {
    fern_test::TemporaryFolder folder;
    host::MoviePlayer player(host::Url::fileURLWithPath(folder.write("clip.mp4", "movie")));
    PlayerLog log(player);

    player.play();
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return player.isLoadable().has_value(); }));
    EXPECT_TRUE(*player.isLoadable());
    player.pause();
    player.play();
    player.endPlayback();
    player.play();
    player.stop();
    // Stopping again adds no lines: the first stop gave "state 0" and "finish 2", which end the
    // list.
    player.stop();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"state 1", "state 2", "state 1", "state 2", "finish 0",
                                                   "state 1", "state 0", "finish 2"}));
}

TEST(MoviePlayer, UnreachableContentStopsWithAnError) {
    fern_test::TemporaryFolder folder;
    const std::string refused = "http://127.0.0.1:" + std::to_string(fern_test::refusedPort()) + "/live";
    // A player with no URL has to fail just as a missing file and a refused connection do.
    const std::optional<host::Url> sources[] = {host::Url::fileURLWithPath(folder.file("missing.mp4")),
                                                host::Url::URLWithString(refused), std::nullopt};
    for (const std::optional<host::Url>& source : sources) {
        host::MoviePlayer player(source);
        PlayerLog log(player);
        player.play();
        // Waits for the finish line too, since the state changes alone make only two.
        ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return log.lines.size() == 3; }));
        EXPECT_EQ(log.lines, (std::vector<std::string>{"state 1", "state 0", "finish 1"}));
        EXPECT_FALSE(*player.isLoadable());
    }
}

TEST(MoviePlayer, AReachableStreamLoads) {
    fern_test::LocalHttpServer server;
    server.server().Get("/live", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("stream", "video/mp4");
    });
    server.start();
    host::MoviePlayer player(host::Url::URLWithString(server.url("/live")));
    player.play();
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return player.isLoadable().has_value(); }));
    EXPECT_TRUE(*player.isLoadable());
    EXPECT_EQ(player.playbackState(), host::MoviePlaybackState::Playing);
}

}  // namespace
