#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/ResetRegistry.h"
#include "host/app/Device.h"
#include "host/services/GameCenter.h"
#include "host/services/GameCenterViewControllers.h"
#include "host/data/KeyedArchiver.h"
#include "host/data/Paths.h"
#include "host/app/RunLoop.h"
#include "host/views/ViewController.h"
#include "host/views/Window.h"
#include "shell/ios/GameKitHelper.h"
#include "support/PlatformFixtures.h"
#include "support/TemporaryFolder.h"
#include "support/ThreadsAtOnce.h"

namespace {

// Writes each callback as a short text into one list, so a single comparison checks which
// callbacks came, in what order and how often. An unexpected extra callback fails such a
// comparison too.
class RecordingDelegate : public GameKitHelperProtocol {
public:
    std::vector<std::string> events;
    // The lists stay unset until their callback comes, so a test can tell "never answered" from
    // "answered with an empty list". A later answer replaces the earlier one.
    std::optional<std::vector<std::string>> friends;
    std::optional<std::vector<host::GamePlayer>> players;
    std::optional<std::vector<host::GameScore>> scores;
    // Shares ownership of the found match, so a test can play the remote side through it by
    // connecting players and delivering data.
    std::shared_ptr<host::GameMatch> match;

    void onLocalPlayerAuthenticationChanged() override { events.push_back("authentication changed"); }
    void onFriendListReceived(const std::optional<std::vector<std::string>>& list) override {
        friends = list;
        events.push_back("friends");
    }
    void onPlayerInfoReceived(const std::optional<std::vector<host::GamePlayer>>& list) override {
        players = list;
        events.push_back("players");
    }
    void onScoresSubmitted(bool success) override {
        events.push_back(success ? "submitted" : "not submitted");
    }
    void onScoresReceived(const std::optional<std::vector<host::GameScore>>& list) override {
        scores = list;
        events.push_back("scores");
    }
    // Keeps the identifier only. The event does not say whether the report succeeded: a report
    // that fails is logged as "reported a" as well.
    void onAchievementReported(const std::shared_ptr<host::GameAchievement>& achievement) override {
        events.push_back("reported " + achievement->identifier);
    }
    void onAchievementsLoaded(const AchievementTable& achievements) override {
        events.push_back("loaded " + std::to_string(achievements.size()));
    }
    void onResetAchievements(bool success) override { events.push_back(success ? "reset" : "not reset"); }
    void onMatchFound(const std::shared_ptr<host::GameMatch>& found) override {
        match = found;
        events.push_back("match found");
    }
    void onPlayersAddedToMatch(bool success) override { events.push_back(success ? "added" : "not added"); }
    void onReceivedMatchmakingActivity(long activity) override {
        events.push_back("activity " + std::to_string(activity));
    }
    void onPlayerConnected(const std::string& player) override { events.push_back("connected " + player); }
    void onPlayerDisconnected(const std::string& player) override {
        events.push_back("disconnected " + player);
    }
    void onStartMatch() override { events.push_back("start match"); }
    void onReceivedData(const std::string& data, const std::string& player) override {
        events.push_back("data " + data + " from " + player);
    }
    void onMatchmakingViewDismissed() override { events.push_back("matchmaking dismissed"); }
    void onMatchmakingViewError() override { events.push_back("matchmaking error"); }
    void onLeaderboardViewDismissed() override { events.push_back("leaderboard dismissed"); }
    void onAchievementsViewDismissed() override { events.push_back("achievements dismissed"); }
};

// Runs the work waiting on the main queue. The four passes give an answer that queues a further
// step a later pass to run in, so tests can check right after this call.
void drain() {
    for (int i = 0; i < 4; ++i) host::RunLoop::main().drainMainQueue();
}

// The helper is made at its first use in each test (the test programs let go of it after every test),
// after SetUp has prepared the data folder and the service.
class GameKitHelperTest : public ::testing::Test {
protected:
    // The last argument, 1, overwrites the value left by the test before, whose folder was another
    // one. This has to happen before the helper is first used, because its archive lies under this
    // folder.
    void SetUp() override { ::setenv("FERN_DATA_DIR", data.path().c_str(), 1); }

    // The delegate is set before signing in, so "authentication changed" is delivered to it and
    // then cleared here. Lists expected by the callers therefore begin with their own first
    // request.
    GameKitHelper& signedInHelper() {
        GameKitHelper& helper = GameKitHelper::sharedHelper();
        helper.setDelegate(&delegate);
        helper.authenticateLocalPlayer();
        drain();
        delegate.events.clear();
        return helper;
    }

    std::string archivePath() const { return host::Paths::home() + "/CachedAchievements.archive"; }
    // Reads the file itself rather than asking the helper, so a test sees what a later launch
    // would find on disk.
    std::optional<host::PlistValue> archivedTable() const {
        return host::KeyedArchiver::unarchiveObjectWithFile(archivePath());
    }

    // The service's next answer to `operation` is a communications failure.
    static void failNext(host::GameCenter::Operation operation) {
        // The failure is used up by one request. A test that wants a retry to fail as well has to
        // call this again before the retry.
        host::GameCenter::shared().failNext(
            operation, host::GameCenter::error(host::GameCenter::CommunicationsFailure, "offline"));
    }

    fern_test::TemporaryFolder data;
    fern_test::PresentingWindow screen;
    // Refers into `screen` and so must stay declared after it: members are initialised in the
    // order of their declaration.
    host::ViewController& root = screen.root;
    RecordingDelegate delegate;
};

TEST_F(GameKitHelperTest, SignedInPlayerSubmitsAScoreThatTheLeaderboardAnswersAs64Bits) {
    GameKitHelper& helper = GameKitHelper::sharedHelper();
    helper.setDelegate(&delegate);
    ASSERT_TRUE(helper.isGameCenterAvailable());
    helper.authenticateLocalPlayer();
    drain();
    EXPECT_TRUE(host::GameCenter::shared().isAuthenticated());
    EXPECT_EQ(delegate.events, std::vector<std::string>{"authentication changed"});

    // Too large for 32 bits: cut to its low 32 bits, 5000000000 would come back as 5000000000 -
    // 4294967296 = 705032704.
    const int64_t large = 5000000000LL;
    helper.submitScore(17, "board");
    helper.submitScore(large, "board");
    helper.submitScore(-5, "other");
    drain();
    // With no players named, the scope decides whose scores are read. The two scores sent to
    // "board" come back as one entry, since the player's best, 5000000000, stands for both.
    helper.retrieveScoresForPlayers({}, "board", {1, 10}, host::LeaderboardPlayerScope::Global,
                                    host::LeaderboardTimeScope::Today);
    drain();
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"authentication changed", "submitted", "submitted",
                                                         "submitted", "scores"}));
    ASSERT_TRUE(delegate.scores);
    ASSERT_EQ(delegate.scores->size(), 1u);
    EXPECT_EQ((*delegate.scores)[0].value, large);
    EXPECT_EQ((*delegate.scores)[0].rank, 1);
    EXPECT_FALSE(helper.lastError());

    // The other board holds just the -5, which shows that boards are kept apart and that a
    // negative score keeps its sign.
    helper.retrieveScoresForPlayers({}, "other", {1, 10}, host::LeaderboardPlayerScope::Global,
                                    host::LeaderboardTimeScope::AllTime);
    drain();
    ASSERT_TRUE(delegate.scores && delegate.scores->size() == 1u);
    EXPECT_EQ((*delegate.scores)[0].value, -5);
}

TEST_F(GameKitHelperTest, QueriesForPlayersIgnoreTheScopeAndTopTenReadsTheDefaultLeaderboard) {
    host::GameCenter& center = host::GameCenter::shared();
    // Needed for the top-ten query further down, which names no leaderboard itself.
    center.setDefaultLeaderboard("board");
    center.setFriends({{"G:2", "Ann"}});
    GameKitHelper& helper = signedInHelper();
    for (int score : {3, 9}) helper.submitScore(score, "board");
    drain();

    // The signed-in player has 9 on this board by now. If the Global scope still counted beside
    // the named player, that score would appear here instead of an empty list.
    helper.retrieveScoresForPlayers({"G:2"}, "board", {1, 10}, host::LeaderboardPlayerScope::Global,
                                    host::LeaderboardTimeScope::AllTime);
    drain();
    ASSERT_TRUE(delegate.scores);
    EXPECT_TRUE(delegate.scores->empty()) << "the friend has no score; the scope must not widen the query";

    helper.retrieveTopTenAllTimeGlobalScores();
    drain();
    ASSERT_TRUE(delegate.scores && delegate.scores->size() == 1u);
    EXPECT_EQ((*delegate.scores)[0].value, 9) << "the best score is kept";
    EXPECT_EQ((*delegate.scores)[0].category, "board");
}

TEST_F(GameKitHelperTest, FriendsLeadToPlayerRecordsAndAnEmptyListAsksNothing) {
    host::GameCenter::shared().setFriends({{"G:2", "Ann"}, {"G:3", "Bo"}});
    GameKitHelper& helper = signedInHelper();
    helper.getLocalPlayerFriends();
    drain();
    ASSERT_TRUE(delegate.friends);
    EXPECT_EQ(*delegate.friends, (std::vector<std::string>{"G:2", "G:3"}));

    // Checked through the event list: an empty request brings no "players" event at all, not even
    // one with an empty list.
    helper.getPlayerInfo({});
    drain();
    EXPECT_EQ(delegate.events, std::vector<std::string>{"friends"});
    // Two identifiers are asked for and one record comes back: "G:9" belongs to no one the service
    // knows and is left out without failing the rest.
    helper.getPlayerInfo({"G:3", "G:9"});
    drain();
    ASSERT_TRUE(delegate.players && delegate.players->size() == 1u);
    EXPECT_EQ((*delegate.players)[0].alias, "Bo");
}

TEST_F(GameKitHelperTest, APlayerNotSignedInOnTheDeviceStaysSignedOutAndScoresAreRefused) {
    host::GameCenter::shared().setDevicePlayer(std::nullopt);
    GameKitHelper& helper = GameKitHelper::sharedHelper();
    helper.setDelegate(&delegate);
    helper.authenticateLocalPlayer();
    drain();
    EXPECT_FALSE(host::GameCenter::shared().isAuthenticated());
    EXPECT_EQ(root.presentedViewController(), nullptr) << "the sign-in screen is never shown";

    // The two requests differ when no one is signed in: the friends request gives no event, while
    // the score is answered with "not submitted" and leaves NotAuthenticated as the last error.
    helper.getLocalPlayerFriends();
    helper.submitScore(12, "board");
    drain();
    EXPECT_EQ(delegate.events, std::vector<std::string>{"not submitted"});
    ASSERT_TRUE(helper.lastError());
    EXPECT_EQ(helper.lastError()->code, host::GameCenter::NotAuthenticated);
}

TEST_F(GameKitHelperTest, AFailedSignInIsRecordedAsTheLastError) {
    failNext(host::GameCenter::Operation::Authenticate);
    GameKitHelper& helper = GameKitHelper::sharedHelper();
    helper.setDelegate(&delegate);
    helper.authenticateLocalPlayer();
    drain();
    ASSERT_TRUE(helper.lastError());
    EXPECT_EQ(helper.lastError()->code, host::GameCenter::CommunicationsFailure);
    EXPECT_EQ(helper.lastError()->userInfo.at("NSLocalizedDescription"), "offline");
    // A failed sign-in reaches the game through lastError() alone; "authentication changed" is not
    // sent.
    EXPECT_TRUE(delegate.events.empty());
}

TEST_F(GameKitHelperTest, WithoutTheServiceOnlyTheMatchmakerScreensAreShown) {
    host::GameCenter::shared().setSupported(false);
    GameKitHelper& helper = GameKitHelper::sharedHelper();
    helper.setDelegate(&delegate);
    EXPECT_FALSE(helper.isGameCenterAvailable());
    // None of the calls from here to the drain may produce an event or a screen, not even a "not
    // submitted" for the score.
    helper.authenticateLocalPlayer();
    helper.submitScore(3, "board");
    helper.loadAchievements();
    helper.reportAchievementWithID("a", 50);
    helper.findMatchForRequest({});
    helper.showLeaderboard();
    drain();
    EXPECT_TRUE(delegate.events.empty());
    // Without the service the answer is null, whereas with it an unknown identifier gets a new
    // achievement. Callers have to be ready for both.
    EXPECT_EQ(helper.getAchievementByID("a"), nullptr);
    EXPECT_EQ(root.presentedViewController(), nullptr);

    // The matchmaker screen goes up even though the service is unavailable, unlike the leaderboard
    // above.
    helper.showMatchmakerWithRequest({});
    EXPECT_NE(dynamic_cast<host::MatchmakerViewController*>(root.presentedViewController()), nullptr);
}

TEST_F(GameKitHelperTest, OldSystemsHaveNoService) {
    // Game Center came with iOS 4.1, so this version lies just below the first one that has it. It
    // is set before the helper is first asked for.
    host::Device::setSystemVersion("4.0.2");
    EXPECT_FALSE(GameKitHelper::sharedHelper().isGameCenterAvailable());
}

TEST_F(GameKitHelperTest, AchievementsAreStoredOnlyOnceLoadedAndReportedOnlyUpwards) {
    GameKitHelper& helper = signedInHelper();
    // Before a load, each call for the same identifier gives a separate object, so a change made
    // to one would not show in the next. After the load below, both calls give the same stored
    // object.
    auto first = helper.getAchievementByID("a");
    EXPECT_NE(first, helper.getAchievementByID("a")) << "nothing is stored before the first load";
    EXPECT_FALSE(helper.achievements());

    helper.loadAchievements();
    drain();
    ASSERT_TRUE(helper.achievements());
    EXPECT_EQ(helper.getAchievementByID("a"), helper.getAchievementByID("a"));

    helper.reportAchievementWithID("a", 50);
    drain();
    // With 50 already reported, neither an equal 50 nor a lower 20 is sent on. That is why the
    // list below holds a single "reported a" for three calls.
    helper.reportAchievementWithID("a", 50);
    helper.reportAchievementWithID("a", 20);
    drain();
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"loaded 0", "reported a"}));
    helper.loadAchievements();
    drain();
    // The second load still gives 50, so the call with 20 lowered nothing.
    EXPECT_EQ(helper.getAchievementByID("a")->percentComplete, 50);
}

TEST_F(GameKitHelperTest, AFailedReportIsArchivedUntilARetrySucceeds) {
    GameKitHelper& helper = signedInHelper();
    failNext(host::GameCenter::Operation::ReportAchievement);
    helper.reportAchievementWithID("a", 40);
    drain();
    // The delegate is told of the report although it failed; the failure shows in the cache and in
    // the archive instead.
    EXPECT_EQ(delegate.events, std::vector<std::string>{"reported a"});
    ASSERT_EQ(helper.cachedAchievements().count("a"), 1u);
    std::optional<host::PlistValue> archived = archivedTable();
    ASSERT_TRUE(archived);
    EXPECT_EQ(archived->dictionary().count("a"), 1u);

    // A retry that fails again keeps it, and its error is neither recorded nor passed on.
    helper.setLastError(nullptr);
    failNext(host::GameCenter::Operation::ReportAchievement);
    helper.reportCachedAchievements();
    drain();
    EXPECT_FALSE(helper.lastError());
    EXPECT_EQ(helper.cachedAchievements().count("a"), 1u);

    // No failure is set up this time, so the third attempt goes through and the entry leaves the
    // cache.
    helper.reportCachedAchievements();
    drain();
    EXPECT_TRUE(helper.cachedAchievements().empty());
    // The archive is written again as an empty table rather than left with its old entry, which
    // the next launch would otherwise report once more.
    archived = archivedTable();
    ASSERT_TRUE(archived);
    EXPECT_TRUE(archived->dictionary().empty());
    // Still the one event of the first report: neither the failed retry nor the successful one
    // calls the delegate.
    EXPECT_EQ(delegate.events, std::vector<std::string>{"reported a"});
}

TEST_F(GameKitHelperTest, ResettingAchievementsEmptiesTheArchiveToo) {
    GameKitHelper& helper = signedInHelper();
    failNext(host::GameCenter::Operation::ReportAchievement);
    helper.reportAchievementWithID("a", 40);
    drain();
    ASSERT_EQ(archivedTable()->dictionary().size(), 1u);

    helper.resetAchievements();
    // Checked before drain() on purpose: the archive must be empty as soon as the call returns,
    // without waiting for the service's answer.
    EXPECT_TRUE(archivedTable()->dictionary().empty())
        << "a later launch must not report the reset achievement";
    drain();
    EXPECT_EQ(delegate.events.back(), "reset");
}

TEST_F(GameKitHelperTest, AnArchiveFromAnEarlierRunIsReadBack) {
    // The archive is a table from identifier to a table holding "identifier" and
    // "percentComplete". It is written before the helper's first use, since that is when the cache
    // is read back.
    host::KeyedArchiver::archiveRootObject(
        host::PlistValue::Dictionary{
            {"a", host::PlistValue::Dictionary{{"identifier", "a"}, {"percentComplete", 30.0}}}},
        archivePath());
    const AchievementTable& cached = GameKitHelper::sharedHelper().cachedAchievements();
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(cached.at("a")->percentComplete, 30);
}

// Foreign or damaged archive files: the helper starts with an empty cache.
struct DamagedArchive {
    // Also becomes the last part of the test's name, so it may hold only letters and digits, and
    // no two cases may share one.
    const char* name;
    // A std::string rather than a C string because the Garbage case starts with a zero byte. Its
    // length, 10, is passed along, as the text would otherwise end before its first character.
    std::string bytes;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of DamagedArchive.
// Without it a failure would print the object's raw bytes.
void PrintTo(const DamagedArchive& archive, std::ostream* out) {
    *out << archive.name;
}

class DamagedArchiveTest : public GameKitHelperTest, public ::testing::WithParamInterface<DamagedArchive> {};

TEST_P(DamagedArchiveTest, GivesAnEmptyCache) {
    // The file must be in place before sharedHelper() is called, or the helper would start empty
    // for want of a file and the case would prove nothing.
    data.write("CachedAchievements.archive", GetParam().bytes);
    EXPECT_TRUE(GameKitHelper::sharedHelper().cachedAchievements().empty());
}

// Leaves its plist and dict elements open; a case built on it adds its content and then closes
// both with "</dict></plist>".
const std::string kArchiveHead =
    "<?xml version=\"1.0\"?><plist><dict><key>$archiver</key><string>NSKeyedArchiver</string>";

// The cases get further into the reading one after another: no property list, a list with an array
// at its top, a table from another archiver, an entry that is a text instead of a table, and an
// entry whose identifier is a number. The first one runs as
// Contents/DamagedArchiveTest.GivesAnEmptyCache/Garbage.
INSTANTIATE_TEST_SUITE_P(
    Contents, DamagedArchiveTest,
    ::testing::Values(
        DamagedArchive{"Garbage", std::string("\x00\xff garbage", 10)},
        DamagedArchive{"PropertyListArray",
                       "<?xml version=\"1.0\"?><plist><array><string>a</string></array></plist>"},
        DamagedArchive{
            "OtherArchiver",
            "<?xml version=\"1.0\"?><plist><dict><key>$archiver</key><string>Other</string></dict></plist>"},
        DamagedArchive{"EntryNotATable", kArchiveHead +
                                             "<key>$top</key><dict><key>root</key><dict><key>a</key>"
                                             "<string>x</string></dict></dict></dict></plist>"},
        DamagedArchive{"IdentifierNotAText",
                       kArchiveHead +
                           "<key>$top</key><dict><key>root</key><dict><key>a</key><dict><key>identifier</key>"
                           "<integer>4</integer><key>percentComplete</key><real>1</real></dict></dict>"
                           "</dict></dict></plist>"}),
    [](const ::testing::TestParamInfo<DamagedArchive>& info) { return std::string(info.param.name); });

TEST_F(GameKitHelperTest, LeaderboardAndAchievementScreensAreShownAndDismissed) {
    GameKitHelper& helper = signedInHelper();
    helper.showLeaderboard();
    auto* leaderboard = dynamic_cast<host::LeaderboardViewController*>(root.presentedViewController());
    ASSERT_NE(leaderboard, nullptr);
    EXPECT_EQ(leaderboard->leaderboardDelegate(), &helper);
    leaderboard->done();
    // The screen is already gone before the queue is drained, so the next one can be presented on
    // the same root.
    EXPECT_EQ(root.presentedViewController(), nullptr);
    drain();

    helper.showAchievements();
    auto* achievements = dynamic_cast<host::AchievementViewController*>(root.presentedViewController());
    ASSERT_NE(achievements, nullptr);
    achievements->done();
    drain();
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"leaderboard dismissed", "achievements dismissed"}));
}

TEST_F(GameKitHelperTest, AMatchStartsOnceItsPlayersAreThereAndCarriesData) {
    GameKitHelper& helper = signedInHelper();
    host::MatchRequest request;
    // The minimum counts the local player too, so the match starts once two others are connected:
    // not after "G:2", but after "G:3".
    request.minPlayers = 3;
    request.maxPlayers = 4;
    helper.findMatchForRequest(request);
    drain();
    ASSERT_TRUE(delegate.match);
    EXPECT_EQ(helper.currentMatch(), delegate.match);

    delegate.match->playerDidConnect("G:2");
    EXPECT_FALSE(helper.matchStarted());
    delegate.match->playerDidConnect("G:3");
    // A player who drops out and returns once the match has started is logged as disconnected and
    // connected again, but "start match" does not come a second time.
    delegate.match->playerDidDisconnect("G:3");
    delegate.match->playerDidConnect("G:3");
    EXPECT_TRUE(helper.matchStarted());
    delegate.match->receiveData("hi", "G:2");
    helper.sendDataToAllPlayers("ab", 2);
    EXPECT_EQ(delegate.match->sentData(), std::vector<std::string>{"ab"});
    EXPECT_FALSE(helper.lastError());

    helper.addPlayersToMatch(request);
    helper.queryMatchmakingActivity();
    drain();
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"match found", "connected G:2", "connected G:3",
                                                         "start match", "disconnected G:3", "connected G:3",
                                                         "data hi from G:2", "added", "activity 0"}));

    // Taken before the disconnect, so that the match itself can still be examined after the helper
    // has dropped out of it.
    std::shared_ptr<host::GameMatch> left = helper.currentMatch();
    helper.disconnectCurrentMatch();
    EXPECT_FALSE(left->isConnected());
    EXPECT_EQ(left->delegate(), nullptr);
    EXPECT_TRUE(helper.matchStarted()) << "never cleared";
}

// A match found while another is current takes its place: the one before is disconnected and reports to the
// helper no more.
TEST_F(GameKitHelperTest, ANewMatchDisconnectsTheOneBeforeIt) {
    GameKitHelper& helper = signedInHelper();
    helper.findMatchForRequest({});
    drain();
    // Holding the first match keeps it alive after the helper has moved on, which the checks on
    // its connection and delegate rely on.
    const std::shared_ptr<host::GameMatch> first = helper.currentMatch();
    ASSERT_TRUE(first);
    helper.findMatchForRequest({});
    drain();
    const std::shared_ptr<host::GameMatch> second = helper.currentMatch();
    ASSERT_TRUE(second);
    ASSERT_NE(second, first);
    EXPECT_FALSE(first->isConnected());
    EXPECT_EQ(first->delegate(), nullptr);
    EXPECT_TRUE(second->isConnected());
    // The cast picks the helper's GameMatch::Delegate base, the type under which the match knows
    // it.
    EXPECT_EQ(second->delegate(), static_cast<host::GameMatch::Delegate*>(&helper));

    helper.disconnectCurrentMatch();
    helper.setDelegate(nullptr);
}

TEST_F(GameKitHelperTest, MatchmakingErrorsAreRecordedAndActivityErrorsTellNothing) {
    GameKitHelper& helper = signedInHelper();
    failNext(host::GameCenter::Operation::QueryActivity);
    helper.queryMatchmakingActivity();
    helper.addPlayersToMatch({});  // no current match: nothing
    drain();
    EXPECT_TRUE(delegate.events.empty());
    // The failed activity query left an error behind, though the delegate heard nothing of it.
    ASSERT_TRUE(helper.lastError());

    helper.findMatchForRequest({});
    // Cancelled before the queue is drained, so the search has not been answered yet. It ends
    // without "match found", and Cancelled replaces the error recorded before.
    helper.cancelMatchmakingRequest();
    drain();
    EXPECT_TRUE(delegate.events.empty());
    EXPECT_EQ(helper.lastError()->code, host::GameCenter::Cancelled);

    helper.sendDataToAllPlayers("x", 1);  // no match: nothing sent, nothing wrong
    // The Cancelled error from above is gone: sending clears the last error even when there is no
    // match to send to.
    EXPECT_FALSE(helper.lastError());
}

TEST_F(GameKitHelperTest, InvitationsOpenTheMatchmakerScreen) {
    GameKitHelper& helper = signedInHelper();
    helper.initMatchInvitationHandler();
    const host::Matchmaker::InviteHandler& handler = host::Matchmaker::shared().inviteHandler();
    ASSERT_TRUE(handler);

    const std::vector<std::string> invitees{"G:7"};
    // The handler takes either an invitation or a list of players to invite, with null for the
    // other. A list opens the screen with a request for 2 to 4 players that carries the invitees.
    handler(nullptr, &invitees);
    // This local hides the fixture's member of the same name: within this test, `screen` is the
    // matchmaker's controller and not the window.
    auto* screen = dynamic_cast<host::MatchmakerViewController*>(root.presentedViewController());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->request());
    EXPECT_EQ(screen->request()->minPlayers, 2);
    EXPECT_EQ(screen->request()->maxPlayers, 4);
    EXPECT_EQ(screen->request()->playersToInvite, invitees);
    screen->cancel();
    drain();

    const host::Invite invite{"G:8"};
    handler(&invite, nullptr);
    // Looked up afresh after each call of the handler, because the screen before it has been
    // closed.
    screen = dynamic_cast<host::MatchmakerViewController*>(root.presentedViewController());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->invite());
    screen->fail(host::GameCenter::error(host::GameCenter::Unknown, "lost"));
    drain();
    EXPECT_EQ(helper.lastError()->code, host::GameCenter::Unknown);

    handler(&invite, nullptr);
    screen = dynamic_cast<host::MatchmakerViewController*>(root.presentedViewController());
    ASSERT_NE(screen, nullptr);
    auto match = std::make_shared<host::GameMatch>(1);
    // A match found by the screen ends up like one found by a request: it becomes the current
    // match and is announced as "match found", and the screen is taken down.
    screen->findMatch(match);
    drain();
    EXPECT_EQ(helper.currentMatch(), match);
    EXPECT_EQ(root.presentedViewController(), nullptr);
    EXPECT_EQ(delegate.events,
              (std::vector<std::string>{"matchmaking dismissed", "matchmaking error", "match found"}));
}

// The helper's first uses from several threads at once make one helper, also after its step back to a new
// process's state has let it go.
TEST_F(GameKitHelperTest, ThreadsAskingForTheHelperAtOnceShareOneHelper) {
    // A race between first uses may show in only some attempts, so it is tried 20 times, each time
    // from a state without a helper.
    for (int round = 0; round < 20; ++round) {
        fern::LaunchRegistry::run(fern::LaunchStep::GAME_KIT_HELPER);
        // Collects the distinct addresses that 16 threads got: one element means they all share
        // one helper. The set is new in each round, since a helper made later may have a different
        // address.
        const std::set<const void*> helpers =
            fern_test::answersFromThreadsAtOnce(16, [] { return &GameKitHelper::sharedHelper(); });
        ASSERT_EQ(helpers.size(), 1u) << "round " << round;
    }
}

}  // namespace
