/*
 * Checks how QVInterface fetches its configuration from a scripted server, filters the reply by
 * key, keeps it in UserDefaults and loads it into typed getters. startGet covers that path in one
 * blocking call, so results are read right after it returns; the conversion test calls storeReply
 * and LoadData itself instead. The game's saved data shares the store, so the tests that send
 * unwelcome replies also check that it is untouched. A reply that fails leaves the stored values
 * in use.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>

#include "PromoFixture.h"
#include "promo/QVInterface.h"
#include "promo/QVSettings.h"
#include "shell/ios/NSStringWNAddition.h"

namespace {

class ServerConfiguration : public PromoFixture {
protected:
    void SetUp() override {
        // The base fixture is set up first and the saved-data values are written on top of it.
        PromoFixture::SetUp();
        // The game's saved data lives in the same store.
        host::UserDefaults& defaults = host::UserDefaults::standard();
        defaults.setInteger("info_best_num", 42);
        defaults.setBool("isHaveSaveFileXml", true);
        defaults.setObject("QV_LocalNotifications", host::PlistValue::Array{host::PlistValue("kept")});
    }

    // The array is asserted to exist before it is dereferenced. A failed ASSERT leaves this helper
    // only; the calling test goes on.
    void expectSavedDataUnchanged() {
        host::UserDefaults& defaults = host::UserDefaults::standard();
        EXPECT_EQ(defaults.integerForKey("info_best_num"), 42);
        EXPECT_TRUE(defaults.boolForKey("isHaveSaveFileXml"));
        ASSERT_TRUE(defaults.arrayForKey("QV_LocalNotifications"));
        EXPECT_EQ(defaults.arrayForKey("QV_LocalNotifications")->size(), 1u);
    }

    // Scripts the configuration path alone. A later call in the same test sets the reply for the
    // next request, and stall delays that reply.
    void replyWith(const std::string& body, int status = 200, double stall = 0) {
        script(QVInterface::kConfigurationPath, {status, "text/html", body, stall});
    }
};

}  // namespace

TEST_F(ServerConfiguration, TheReplysConfigurationKeysAreStoredAndLoaded) {
    replyWith(R"({"market_reviwed_status":"1","ctrl_left_banner_id":12,"x":null,"zz":[1,2],
                  "ctrl_admob_banner_id":"ca-app","ctrl_pop_switch":true,"umeng_Channel":"store",
                  "ctrl_banner_iphone_id":""})");
    QVInterface& configuration = QVInterface::sharedInstance();
    configuration.startGet();

    const std::vector<std::string> targets = targetsOf(QVInterface::kConfigurationPath);
    ASSERT_EQ(targets.size(), 1u);
    // The request is compared as exact text, so the order of the two keys and the lack of spaces
    // in the JSON matter. The whole object is encoded as one content parameter.
    const std::string content = R"({"app_bundle_id":")" + host::Bundle::main().identifier() +
                                R"(","app_version":")" + host::Bundle::main().shortVersion() + R"("})";
    EXPECT_EQ(targets[0], std::string(QVInterface::kConfigurationPath) +
                              "?content=" + NSStringWNAddition::encodeNetData(content));

    // Types are converted on the way: the text "1" reads as the integer 1, the number 12 as the
    // text "12", and true as 1.
    EXPECT_EQ(configuration.market_reviwed_status(), 1);
    EXPECT_EQ(configuration.ctrl_left_banner_id(), "12");
    EXPECT_EQ(configuration.ctrl_admob_banner_id(), "ca-app");
    EXPECT_EQ(configuration.ctrl_pop_switch(), 1);
    EXPECT_EQ(configuration.umeng_Channel(), "store");
    EXPECT_EQ(configuration.ctrl_banner_iphone_id(), QVSettings::kMogoPhoneKey);
    // The reply has no iPad key, so the getter gives the built-in one.
    EXPECT_EQ(configuration.ctrl_banner_ipad_id(), QVSettings::kMogoPadKey);

    host::UserDefaults& defaults = host::UserDefaults::standard();
    EXPECT_EQ(defaults.stringForKey("ctrl_banner_iphone_id"), "");  // the store keeps what came
    EXPECT_FALSE(defaults.objectForKey("x"));
    EXPECT_FALSE(defaults.objectForKey("zz"));  // not a configuration key
}

// Numbers lose their fraction (2.9 gives 2), true gives 1, and the text "yes" gives 0. Objects and
// arrays are accepted by storeReply but read as 0, even when they hold nulls.
TEST_F(ServerConfiguration, ValuesConvertTheWayTheStoreReadsThem) {
    struct Case {
        const char* value;
        int32_t expected;
    };
    for (const Case& c :
         {Case{R"("1")", 1}, Case{"1", 1}, Case{"true", 1}, Case{R"("yes")", 0}, Case{"2.9", 2},
          Case{"false", 0}, Case{R"({"a":1})", 0}, Case{"[]", 0}, Case{R"([null,{"a":null}])", 0}}) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(
            QVInterface::sharedInstance().storeReply(std::string(R"({"ctrl_pop_switch":)") + c.value + "}"));
        // storeReply fills the store; the getter is read after LoadData has taken the value over
        // from there.
        QVInterface::sharedInstance().LoadData();
        EXPECT_EQ(QVInterface::sharedInstance().ctrl_pop_switch(), c.expected);
    }
}

// Most values survive a reply that omits them or sends null. The update switch is the exception:
// it falls from 1 to 0 when the second reply leaves it out, so the update prompt lasts only while
// the server keeps asking for it.
TEST_F(ServerConfiguration, KeysLeftOutOrNullKeepTheirValuesButTheUpdateSwitchIsReset) {
    replyWith(R"({"itunes_update_ctrl_switch":1,"comment_content":"rate us","ctrl_left_pop_id":"p"})");
    QVInterface::sharedInstance().startGet();
    EXPECT_EQ(QVInterface::sharedInstance().itunes_update_ctrl_switch(), 1);

    replyWith(R"({"comment_content":null})");
    QVInterface::sharedInstance().startGet();
    EXPECT_EQ(QVInterface::sharedInstance().itunes_update_ctrl_switch(), 0);
    EXPECT_EQ(QVInterface::sharedInstance().comment_content(), "rate us");
    EXPECT_EQ(QVInterface::sharedInstance().ctrl_left_pop_id(), "p");
}

TEST_F(ServerConfiguration, RepliesCannotWriteTheGamesSavedDataOrOtherKeys) {
    replyWith(R"({"info_best_num":0,"isHaveSaveFileXml":false,"QV_LocalNotifications":[],"MAJIA_First":1,
                  "AppleLanguages":["xx"],"ctrl_left_banner_switch":1})");
    // The capture must start before startGet, because the ignored keys are reported on stderr
    // during that call.
    testing::internal::CaptureStderr();
    QVInterface::sharedInstance().startGet();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("configuration key ignored: \"info_best_num\""),
              std::string::npos);
    expectSavedDataUnchanged();
    EXPECT_FALSE(host::UserDefaults::standard().objectForKey("MAJIA_First"));
    EXPECT_NE(host::UserDefaults::standard().arrayForKey("AppleLanguages")->front().stringValue(), "xx");
    // The one known key in the same reply still takes effect, so foreign keys are skipped one by
    // one and do not discard the whole reply.
    EXPECT_EQ(QVInterface::sharedInstance().ctrl_left_banner_switch(), 1);
}

TEST_F(ServerConfiguration, HostileRepliesStoreNothingAndTheStoredValuesServe) {
    // Written straight to the store and not yet loaded. Reading "earlier" from the getter
    // therefore shows that startGet loads the stored values even when the request fails.
    host::UserDefaults::standard().setObject("ctrl_admob_pop_id", "earlier");
    struct Case {
        const char* name;
        Reply reply;
    };
    const std::vector<Case> cases = {
        {"HTTP 500 with a JSON body", {500, "text/html", R"({"ctrl_admob_pop_id":"from an error page"})"}},
        {"garbage", {200, "text/html", "\x01\xff{{not json"}},
        {"an array", {200, "text/html", R"([{"ctrl_admob_pop_id":"x"}])"}},
        {"deep nesting", {200, "text/html", std::string(100000, '[')}},
        {"a 10 MB body",
         {200, "text/html", R"({"ctrl_admob_pop_id":")" + std::string(10 << 20, 'x') + "\"}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script(QVInterface::kConfigurationPath, c.reply);
        testing::internal::CaptureStderr();
        QVInterface::sharedInstance().startGet();
        const std::string log = testing::internal::GetCapturedStderr();
        // Either message will do: a reply may be dropped as a failed request or as a body that is
        // not a JSON object. The last body holds 10 << 20, or 10,485,760, filler characters.
        EXPECT_TRUE(log.find("configuration request failed") != std::string::npos ||
                    log.find("not a JSON object") != std::string::npos)
            << log;
        EXPECT_EQ(QVInterface::sharedInstance().ctrl_admob_pop_id(), "earlier");
        expectSavedDataUnchanged();
    }

    // Nothing listening at all.
    QVSettings::shared().setConfigurationServer("http://127.0.0.1:" +
                                                std::to_string(fern_test::refusedPort()));
    // Here the connection itself is refused, so there is no reply to judge, and the result must be
    // the same.
    QVInterface::sharedInstance().startGet();
    EXPECT_EQ(QVInterface::sharedInstance().ctrl_admob_pop_id(), "earlier");
    expectSavedDataUnchanged();
}

TEST_F(ServerConfiguration, AStalledServerCostsTheLaunchTenSecondsAtMost) {
    host::UserDefaults::standard().setObject("ctrl_admob_pop_id", "earlier");
    // The reply is held for 20 seconds, well past the limit, so "late" must not be stored when
    // startGet returns.
    replyWith(R"({"ctrl_admob_pop_id":"late"})", 200, 20);
    const auto started = std::chrono::steady_clock::now();
    QVInterface::sharedInstance().startGet();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The lower bound shows that the call really waited and did not fail at once; the upper one
    // allows 1.5 seconds beyond the ten. steady_clock is used because changes to the system time
    // do not affect it.
    EXPECT_GE(seconds, 9.5);
    EXPECT_LT(seconds, 11.5);
    EXPECT_EQ(QVInterface::sharedInstance().ctrl_admob_pop_id(), "earlier");
    expectSavedDataUnchanged();
}
