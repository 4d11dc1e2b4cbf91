/*
 * These tests run countTitleVisit in child processes and read the outcome from two sides. Inside
 * the child they look at the alerts on screen and at the fields of RQ_App; in the parent they read
 * the record that the child left in the data folder. The served parameters are set in the child
 * before the visit that should see them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/RQ_App.h"
#include "game/TitleVisit.h"
#include "host/views/AlertView.h"
#include "host/services/Analytics.h"
#include "support/ChildProcess.h"
#include "tests/game/GameTestKit.h"

// The alert first shows on the visit that brings the count to three. The fourth visit leaves the
// count at three and finds the same message already pushed, so the alerts stay at one.
TEST(TitleVisit, VisitsAreCountedUpToThreeAndANewMessageIsPushedOnce) {
    game_test::GameDataFolder data;
    int result = fern_test::runInChild([] {
        host::Analytics::shared().setServedParameter("Push1.5", "1");
        host::Analytics::shared().setServedParameter("content1.5", "hi");
        std::vector<size_t> alerts;
        std::vector<int> counts;
        for (int visit = 0; visit < 4; ++visit) {
            countTitleVisit();
            alerts.push_back(host::AlertView::visibleAlerts().size());
            counts.push_back(RQ_App::getInstance()->intoGameNum);
        }
        // The child reports through its exit value, so each check has its own number: 1 for the
        // counts, 2 for the alerts, 3 for the message kept in RQ_App.
        if (counts != std::vector<int>{1, 2, 3, 3}) return 1;
        if (alerts != std::vector<size_t>{0, 0, 1, 1}) return 2;
        return RQ_App::getInstance()->pushContent == "hi" ? 0 : 3;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(data.stored().at("push_content").stringValue(), "hi");
    EXPECT_EQ(data.stored().at("into_game_num").intValue(), 3);
}

TEST(TitleVisit, AnEmptyMessageIsPushedOnceAndAbsentSwitchPushesNothing) {
    game_test::GameDataFolder data;
    // The count starts at three and the record holds another message, so the switch alone decides
    // whether the first visit pushes.
    data.store({{"isHaveSaveFileXml", host::PlistValue(true)},
                {"into_game_num", host::PlistValue(3LL)},
                {"push_content", host::PlistValue(std::string("X"))}});
    int result = fern_test::runInChild([] {
        countTitleVisit();  // no switch: nothing
        if (!host::AlertView::visibleAlerts().empty()) return 1;
        host::Analytics::shared().setServedParameter("Push1.5", "1");
        countTitleVisit();
        countTitleVisit();
        return static_cast<int>(host::AlertView::visibleAlerts().size()) == 1 ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
}

// The record cannot hold every text as it was served: a message with a control character or with bytes
// that are not UTF-8 is still the same message at the next launch, and at a return to the title.
TEST(TitleVisit, AMessageTheRecordCannotHoldAsServedIsPushedOnlyOnceOverRelaunches) {
    for (const char* message : {"New\flevels", "Caf\xe9 ouvert"}) {
        SCOPED_TRACE(message);
        game_test::GameDataFolder data;
        data.store({{"isHaveSaveFileXml", host::PlistValue(true)},
                    {"into_game_num", host::PlistValue(3LL)},
                    {"push_content", host::PlistValue(std::string("X"))}});
        std::vector<int> alerts;
        // Each launch is a process of its own and shares only the data folder with the one before,
        // so launches two to four can know the message only from the record.
        for (int launch = 0; launch < 4; ++launch) {
            alerts.push_back(fern_test::runInChild([message] {
                host::Analytics::shared().setServedParameter("Push1.5", "1");
                host::Analytics::shared().setServedParameter("content1.5", message);
                countTitleVisit();
                countTitleVisit();  // back from a game
                return static_cast<int>(host::AlertView::visibleAlerts().size());
            }));
        }
        EXPECT_EQ(alerts, (std::vector<int>{1, 0, 0, 0}));
    }
}
