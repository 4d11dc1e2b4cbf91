/*
 * Calls the free functions that link the game to its host: the documents path, the review flag,
 * remote parameters, analytics events and leaderboard scores. Tests that would leave paths,
 * events, alerts or scores behind run in a child process with a data folder of their own. There
 * the lambda's return value is the verdict: 0 is success unless the test says otherwise, and other
 * numbers tell which check failed. The remaining tests run in place and undo their settings.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/FNString.h"
#include "base/__Array.h"
#include "game/BridgeFunctions.h"
#include "game/RQ_App.h"
#include "host/views/AlertView.h"
#include "host/services/Analytics.h"
#include "host/services/GameCenter.h"
#include "host/app/RunLoop.h"
#include "promo/QVInterface.h"
#include "promo/QVSettings.h"
#include "shell/ios/GameKitHelper.h"
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace {

// A task may queue another while it runs, so a single pass might not see a chain of callbacks
// through.
void drainMainQueue() {
    for (int i = 0; i < 4; ++i) host::RunLoop::main().drainMainQueue();
}

// The pointer belongs to the string in the list, and the index is not checked, so callers confirm
// the count first.
const char* pathAt(int index) {
    return static_cast<fern::__String*>(RQ_App::getInstance()->pathList->data->objects[index])->getCString();
}

}  // namespace

TEST(BridgeFunctions, TheDocumentsFolderJoinsThePathList) {
    fern_test::TemporaryFolder folder;
    int result = fern_test::runInChild([&folder] {
        ::setenv("FERN_DATA_DIR", folder.path().c_str(), 1);
        storeDocumentsPath();
        if (RQ_App::getInstance()->pathList->data->count != 1) return 1;
        return std::string(pathAt(0)) == folder.path() + "/Documents" ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
}

TEST(BridgeFunctions, ADocumentsFolderOutsideAsciiIsLeftOut) {
    fern_test::TemporaryFolder folder;
    // Holds bytes above 0x7F, which is what makes the path non-ASCII.
    const std::string data = folder.path() + "/d\xc3\xa9j\xc3\xa0";
    int result = fern_test::runInChild([&data] {
        ::setenv("FERN_DATA_DIR", data.c_str(), 1);
        storeDocumentsPath();
        // Here the result is the count itself, so 0 means that the list exists and stayed empty.
        return static_cast<int>(RQ_App::getInstance()->pathList->data->count);
    });
    EXPECT_EQ(result, 0);
}

TEST(BridgeFunctions, TheReviewFlagIsTheConfigurations) {
    QVInterface& configuration = QVInterface::sharedInstance();
    // The configuration is shared by the whole process, so the old value goes back at the end.
    const int32_t kept = configuration.market_reviwed_status();
    configuration.setMarket_reviwed_status(1);
    EXPECT_EQ(getMarketReviewedStatus(), 1);
    configuration.setMarket_reviwed_status(0);
    EXPECT_EQ(getMarketReviewedStatus(), 0);
    configuration.setMarket_reviwed_status(kept);
}

namespace {

// The service's parameters for one test; the process-wide service is put back afterwards.
class RemoteParameters {
public:
    explicit RemoteParameters(
        std::initializer_list<std::pair<const char*, std::optional<std::string>>> values) {
        // A nullopt makes the name absent, which is not the same as serving an empty string.
        for (const auto& [name, value] : values) {
            host::Analytics::shared().setServedParameter(name, value);
            _names.push_back(name);
        }
    }
    ~RemoteParameters() {
        for (const std::string& name : _names)
            host::Analytics::shared().setServedParameter(name, std::nullopt);
    }

private:
    // Names are enough for the cleanup, which serves no value for each of them.
    std::vector<std::string> _names;
};

}  // namespace

TEST(BridgeFunctions, RemoteParametersHaveTheirDefaults) {
    RemoteParameters parameters({{"Push1.5", std::nullopt},
                                 {"sound1.0", std::nullopt},
                                 {"chaping", "3x"},
                                 {"content1.5", "msg"},
                                 {"digits", "12ab"},
                                 {"letters", "ab"}});
    // An absent number reads as -1 but an absent sound switch as 0. Text is read up to its first
    // non-digit, so "12ab" gives 12 and "ab" gives 0, which keeps unreadable apart from absent.
    EXPECT_EQ(getOnlineIntParam("Push1.5"), -1);
    EXPECT_EQ(getSoundSwitchParam(), 0);
    EXPECT_EQ(getInterstitialFrequencyParam(), 3);
    EXPECT_STREQ(getOnlineStringParam("content1.5"), "msg");
    EXPECT_EQ(getOnlineIntParam("digits"), 12);
    EXPECT_EQ(getOnlineIntParam("letters"), 0);
    const char* absent = getOnlineStringParam("Push1.5");
    // Callers get an empty string for an absent name, so they need no null check.
    ASSERT_NE(absent, nullptr);
    EXPECT_STREQ(absent, "");
    EXPECT_EQ(host::Analytics::shared().onlineConfigAppKey(), QVSettings::kAnalyticsAppKey);
}

TEST(BridgeFunctions, EveryReadRefreshesTheParameters) {
    RemoteParameters parameters({{"sound1.0", "0"}});
    EXPECT_EQ(getSoundSwitchParam(), 0);
    // Changed between two reads without any other call: the 1 below shows that the first value was
    // not kept.
    host::Analytics::shared().setServedParameter("sound1.0", "1");
    EXPECT_EQ(getSoundSwitchParam(), 1);
}

TEST(BridgeFunctions, EventsAndThePushedMessageReachAnalytics) {
    fern_test::TemporaryFolder folder;
    int result = fern_test::runInChild([&folder] {
        ::setenv("FERN_DATA_DIR", folder.path().c_str(), 1);
        logAnalyticsEvent("Opened");
        showPushOther();
        const std::vector<std::string>& events = host::Analytics::shared().events();
        // Compares the whole list, so order and number count as well as the names.
        if (events != std::vector<std::string>{"Opened", "UIAlertViewApperCount"}) return 1;
        return host::AlertView::visibleAlerts().size() == 1 ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
}

TEST(BridgeFunctions, AScoreReachesTheLeaderboardWidenedWithItsSign) {
    fern_test::TemporaryFolder folder;
    int result = fern_test::runInChild([&folder] {
        ::setenv("FERN_DATA_DIR", folder.path().c_str(), 1);
        GameKitHelper::sharedHelper().authenticateLocalPlayer();
        // Lets the sign-in finish before a score is submitted.
        drainMainQueue();
        submitGameCenterScore(-5);
        drainMainQueue();
        // Stays empty if the callback never runs or brings anything but exactly one score, and the
        // comparison then fails.
        std::optional<int64_t> stored;
        host::LeaderboardQuery query;
        query.category = "com.pembrookvaleinc.tarnhop.score";
        host::GameCenter::shared().loadScores(
            query, [&stored](std::optional<std::vector<host::GameScore>> scores, const host::Error*) {
                if (scores && scores->size() == 1) stored = (*scores)[0].value;
            });
        // The callback writes to a local by reference, so it has to run before this lambda
        // returns.
        drainMainQueue();
        // Widened without its sign, a 32-bit -5 would come back as 4294967291.
        return stored == int64_t{-5} ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
}
