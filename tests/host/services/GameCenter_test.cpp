/*
 * Exercises the game service against a store file in a temporary folder, with the tests reading or
 * writing that file directly on one side and calling the service on the other. Answers arrive
 * through callbacks on the main queue, so calls are followed by a drain before their results are
 * checked. A test that prepares the store writes it before signing in, since the service would
 * otherwise already have read it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "host/services/GameCenter.h"
#include "host/app/NotificationCenter.h"
#include "host/data/PropertyList.h"
#include "host/app/RunLoop.h"
#include "support/TemporaryFolder.h"

namespace {

// The service reads its store at its first use in each test (the test programs reset it after every
// test).
class GameCenterTest : public ::testing::Test {
protected:
    // Members are built before this runs, so the shared service is already fetched; the folder
    // only has to be set before the store is first needed.
    void SetUp() override { ::setenv("FERN_DATA_DIR", data.path().c_str(), 1); }

    void signIn() {
        center.setAuthenticateHandler([](host::ViewController*, const host::Error*) {});
        drain();
    }
    static void drain() {
        // Repeated so that work queued during one pass can still run in the next.
        for (int i = 0; i < 3; ++i) host::RunLoop::main().drainMainQueue();
    }
    std::vector<host::GameScore> load(const host::LeaderboardQuery& query) {
        std::vector<host::GameScore> scores;
        // The callback writes to a local by reference, so the answer has to arrive during the
        // drain below, before this returns. An answer that never came would look like an empty
        // board.
        center.loadScores(query,
                          [&](std::optional<std::vector<host::GameScore>> answer, const host::Error* error) {
                              EXPECT_EQ(error, nullptr);
                              scores = answer.value_or(std::vector<host::GameScore>{});
                          });
        drain();
        return scores;
    }

    fern_test::TemporaryFolder data;
    host::GameCenter& center = host::GameCenter::shared();
};

TEST_F(GameCenterTest, TheBestScoreOfEachPlayerIsKeptInTheDataFolder) {
    signIn();
    // The 4 must not replace the 10, and the 12 must, so neither "first kept" nor "lowest kept"
    // would pass.
    for (long long value : {10LL, 4LL, 12LL}) {
        center.reportScore({"board", value, "", 0},
                           [](const host::Error* error) { EXPECT_EQ(error, nullptr); });
    }
    drain();
    // Read from the file rather than through the service, which proves the score was written out;
    // G:1 is the player signed in by default.
    std::optional<host::PlistValue> stored = host::PropertyList::readFile(data.file("GameCenter.plist"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->dictionary()
                  .at("leaderboards")
                  .dictionary()
                  .at("board")
                  .dictionary()
                  .at("G:1")
                  .dictionary()
                  .at("value"),
              host::PlistValue(12LL));
}

TEST_F(GameCenterTest, QueriesRankByValueFilterByTimeAndCutToTheRange) {
    const double now = static_cast<double>(std::time(nullptr));
    auto entry = [](long long value, double date) {
        return host::PlistValue(host::PlistValue::Dictionary{{"value", value}, {"date", date}});
    };
    // The ages are one minute, 3 days and 30 days, so each narrower time scope loses one entry: 3,
    // then 2, then 1. G:5 holds a string where a dictionary belongs and must be skipped without
    // spoiling the others.
    host::PropertyList::writeFile(
        host::PlistValue::Dictionary{
            {"leaderboards", host::PlistValue::Dictionary{{"board",
                                                           host::PlistValue::Dictionary{
                                                               {"G:2", entry(30, now - 60)},
                                                               {"G:3", entry(50, now - 3 * 86400)},
                                                               {"G:4", entry(40, now - 30 * 86400)},
                                                               {"G:5", host::PlistValue("damaged")},
                                                           }}}}},
        data.file("GameCenter.plist"));
    signIn();

    host::LeaderboardQuery query;
    query.category = "board";
    std::vector<host::GameScore> all = load(query);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].playerID, "G:3");
    EXPECT_EQ(all[1].playerID, "G:4");
    EXPECT_EQ(all[2].rank, 3);

    query.timeScope = host::LeaderboardTimeScope::Week;
    EXPECT_EQ(load(query).size(), 2u);
    query.timeScope = host::LeaderboardTimeScope::Today;
    EXPECT_EQ(load(query).size(), 1u);

    query.timeScope = host::LeaderboardTimeScope::AllTime;
    // A range is a first rank, counted from 1, and a length. {2, 1} gives only the 40 of G:4,
    // which keeps its rank 2 on the whole board.
    query.range = {2, 1};
    std::vector<host::GameScore> second = load(query);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].playerID, "G:4");
    EXPECT_EQ(second[0].rank, 2);
    // Starting past the last of three ranks is an empty answer, not an error, as load() also
    // checks.
    query.range = {9, 5};
    EXPECT_TRUE(load(query).empty());
}

TEST_F(GameCenterTest, ADamagedStoreStartsAfresh) {
    // This parses, but its root is an array instead of a dictionary.
    data.write("GameCenter.plist", "<?xml version=\"1.0\"?><plist><array/></plist>");
    signIn();
    center.reportScore({"board", 7, "", 0}, [](const host::Error* error) { EXPECT_EQ(error, nullptr); });
    drain();
    host::LeaderboardQuery query;
    query.category = "board";
    std::vector<host::GameScore> scores = load(query);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].value, 7);
}

TEST_F(GameCenterTest, SigningInAndOutOnTheDeviceIsPostedAndCallsTheHandlerAgain) {
    int changes = 0;
    int offers = 0;
    host::NotificationCenter::defaultCenter().addObserver(
        this, host::GameCenter::kAuthenticationDidChangeNotification,
        [&](const host::Notification&) { ++changes; });
    center.setAuthenticateHandler([&](host::ViewController* signIn, const host::Error*) {
        if (signIn) ++offers;
    });
    drain();
    EXPECT_EQ(changes, 1);
    // Signing out posts the second change and calls the handler with a controller to present, the
    // only such call in the test.
    center.setDevicePlayer(std::nullopt);
    drain();
    EXPECT_FALSE(center.isAuthenticated());
    EXPECT_EQ(center.localPlayer().playerID, "");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(offers, 1);
    // The observer captures a local by reference, so it must be removed before the test returns.
    host::NotificationCenter::defaultCenter().removeObserver(this);
}

}  // namespace
