/*
 * Reads online parameters back through the two halves of one shared analytics object, each holding
 * what was served at its own last update, and checks that starting and logging events are
 * recorded.
 */
#include <gtest/gtest.h>

#include "host/services/Analytics.h"
#include "host/data/Bundle.h"
#include "support/TemporaryFolder.h"

namespace {

TEST(Analytics, ClientAndServiceEachSeeTheParametersOfTheirOwnLastUpdate) {
    fern_test::TemporaryFolder resources;
    resources.write("AnalyticsParameters.plist",
                    "<?xml version=\"1.0\"?><plist><dict><key>sound1.0</key><string>1</string>"
                    "<key>chaping</key><integer>3</integer><key>nested</key><array/></dict></plist>");
    host::Bundle::main().setResourcePath(resources.path());
    host::Analytics& analytics = host::Analytics::shared();

    EXPECT_FALSE(analytics.onlineConfigParams("sound1.0"));
    analytics.updateOnlineConfigWithAppkey("key");
    EXPECT_EQ(analytics.onlineConfigAppKey(), "key");
    EXPECT_EQ(analytics.onlineConfigParams("sound1.0"), "1");
    // A plist integer is answered as text, 3 as "3", while the array under "nested" reads as
    // absent.
    EXPECT_EQ(analytics.onlineConfigParams("chaping"), "3");
    EXPECT_FALSE(analytics.onlineConfigParams("nested"));
    EXPECT_FALSE(analytics.getConfigParams("sound1.0")) << "the client has not updated yet";

    analytics.setServedParameter("adress1.5", "http://example.com/");
    // Passing nullopt withdraws the "1" that the plist supplies; neither half sees this until it
    // updates.
    analytics.setServedParameter("sound1.0", std::nullopt);
    EXPECT_FALSE(analytics.onlineConfigParams("adress1.5"));
    analytics.updateOnlineConfig();
    EXPECT_EQ(analytics.getConfigParams("adress1.5"), "http://example.com/");
    EXPECT_FALSE(analytics.getConfigParams("sound1.0"));
    EXPECT_EQ(analytics.onlineConfigParams("sound1.0"), "1");
    // The main bundle is shared, so it must not keep pointing at this test's own folder.
    host::Bundle::main().setResourcePath("res");
}

TEST(Analytics, StartAndEventsAreRecorded) {
    host::Analytics& analytics = host::Analytics::shared();
    analytics.startWithAppkey("app", 0, "channel");
    analytics.event("one");
    analytics.event("two");
    EXPECT_TRUE(analytics.isStarted());
    EXPECT_EQ(analytics.appKey(), "app");
    EXPECT_EQ(analytics.channelId(), "channel");
    // The whole list is compared, so order counts and an event left over from earlier would fail
    // here.
    EXPECT_EQ(analytics.events(), (std::vector<std::string>{"one", "two"}));
}

}  // namespace
