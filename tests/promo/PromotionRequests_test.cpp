#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

#include "PromoFixture.h"
#include "base/ResetRegistry.h"
#include "host/app/Application.h"
#include "host/app/Device.h"
#include "host/services/LocalNotifications.h"
#include "host/app/NotificationCenter.h"
#include "host/net/TelephonyNetworkInfo.h"
#include "promo/GameCode.h"
#include "promo/NSStringQVAD.h"
#include "promo/QVADCommon.h"
#include "promo/QVADDeviceHelper.h"
#include "promo/QVADEvent.h"
#include "promo/QVLinks.h"
#include "promo/QVListReply.h"
#include "promo/QVLocalNotificationCenter.h"
#include "promo/QVRequestForm.h"

namespace {

// The test of the device record checks its size as well as these names, so the two together rule
// out both a missing member and an extra one. A new member in the record needs a new name here, a
// new size there, and a new total in the event test, which counts 12 + 7.
const char* const kRecordMembers[] = {"device_type",  "device_name", "device_idfa",   "device_mac",
                                      "unique_id",    "os_platform", "os_language",   "connection_type",
                                      "carrier_name", "app_name",    "app_bundle_id", "app_version"};

// A target without content gives an empty string, and parsing that throws, so a request that lacks
// the parameter ends the test with an exception instead of passing as a null record.
nlohmann::json contentOf(const std::string& target) {
    return nlohmann::json::parse(queryValue(target, "content"));
}

}  // namespace

TEST_F(PromoFixture, TheDeviceRecordHasItsTwelveMembersAndTheSaltedIdentifier) {
    host::TelephonyNetworkInfo::shared().setProvider(
        host::TelephonyNetworkInfo::Carrier{std::string("Carrier A")});
    const nlohmann::json record = QVADDeviceHelper::deviceInfoDict();
    ASSERT_EQ(record.size(), 12u);
    for (const char* member : kRecordMembers) {
        ASSERT_TRUE(record.contains(member)) << member;
        EXPECT_TRUE(record[member].is_string()) << member;
    }
    EXPECT_EQ(record["device_type"], "iPhone7,2");
    EXPECT_EQ(record["device_name"], "Bob Phone");
    EXPECT_EQ(record["device_idfa"], kIdfa);
    EXPECT_EQ(record["device_mac"], kMacText);
    // The identifier is the digest of advertising identifier, MAC address and salt, in that order
    // with commas between. Changing the order, the separator or the letter case of the MAC text
    // would give each device a new identifier.
    EXPECT_EQ(record["unique_id"],
              NSStringQVAD::MD5Hash(std::string(kIdfa) + "," + kMacText + "," + QVSettings::kDeviceSalt));
    EXPECT_EQ(record["connection_type"], "Wifi");
    EXPECT_EQ(record["carrier_name"], "Carrier A");
    EXPECT_EQ(record["app_bundle_id"], host::Bundle::main().identifier());

    // A tablet names no carrier.
    ASSERT_TRUE(host::Device::select("ipad"));
    // The provider set above is still Carrier A, so the empty name comes from the selected device
    // alone. The phone is selected again before the connection checks.
    EXPECT_EQ(QVADDeviceHelper::carrier(), "");
    host::Device::select("iphone5");
    host::Reachability::reachabilityForInternetConnection().setStatus(
        host::Reachability::NetworkStatus::NotReachable);
    EXPECT_EQ(QVADDeviceHelper::connectionInfo(), "NotReachable");
    host::Reachability::reachabilityForInternetConnection().setStatus(
        host::Reachability::NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(QVADDeviceHelper::connectionInfo(), "Carrier");
}

// Worked out once per process: later changes are not seen, until the process starts anew.
TEST_F(PromoFixture, TheValuesWorkedOutOncePerProcessAreWorkedOutAnewAfterAReset) {
    host::UserDefaults::standard().setObject("AppleLanguages",
                                             host::PlistValue::Array{host::PlistValue("fr")});
    // These first reads fix the values, so they have to come before the identity, language and
    // interface are changed below.
    const std::string identifier = QVADDeviceHelper::uniqueIdentifier();
    EXPECT_EQ(QVADDeviceHelper::deviceModel(), "iPhone7,2");
    EXPECT_EQ(QVADDeviceHelper::systemLanguage(), "fr");
    EXPECT_EQ(QVADDeviceHelper::macAddress(), kMacText);

    host::DeviceIdentity& identity = host::DeviceIdentity::current();
    identity.setMachine(std::string("iPad4,1"));
    identity.setAdvertisingIdentifier(std::string("99999999-2222-3333-4444-555555555555"));
    host::UserDefaults::standard().setObject("AppleLanguages",
                                             host::PlistValue::Array{host::PlistValue("de")});
    // Differs from the fixture's address in the last byte only, 60 in place of 5F, which is enough
    // to change both the MAC text and the digest made from it.
    const unsigned char otherMac[6] = {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x60};
    host::NetworkInterfaces::setTestInterface(std::string("test0"), otherMac);
    EXPECT_EQ(QVADDeviceHelper::uniqueIdentifier(), identifier);
    EXPECT_EQ(QVADDeviceHelper::deviceModel(), "iPhone7,2");
    EXPECT_EQ(QVADDeviceHelper::systemLanguage(), "fr");
    EXPECT_EQ(QVADDeviceHelper::macAddress(), kMacText);

    // Running this one step drops all four remembered values. The identifier must be rebuilt from
    // the new advertising identifier and the new MAC address together: had either stayed behind,
    // the digest at the end would not match.
    fern::LaunchRegistry::run(fern::LaunchStep::QV_AD_DEVICE_HELPER);
    EXPECT_EQ(QVADDeviceHelper::deviceModel(), "iPad4,1");
    EXPECT_EQ(QVADDeviceHelper::systemLanguage(), "de");
    EXPECT_EQ(QVADDeviceHelper::macAddress(), "0A:1B:2C:3D:4E:60");
    EXPECT_EQ(QVADDeviceHelper::uniqueIdentifier(),
              NSStringQVAD::MD5Hash("99999999-2222-3333-4444-555555555555,0A:1B:2C:3D:4E:60," +
                                    std::string(QVSettings::kDeviceSalt)));
}

// Members are destroyed in reverse order of declaration; the server must stop before the reply table
// and its mutex, which its handler threads use, are gone.
TEST_F(PromoFixture, TheServerIsDestroyedBeforeWhatItsHandlersUse) {
    // Members under the same access specifier are laid out in the order of their declaration, so a
    // higher address means declared later and therefore destroyed earlier. Going through integers
    // gives the comparison a plain numeric meaning for members of different types.
    const auto at = [](const void* member) { return reinterpret_cast<std::uintptr_t>(member); };
    EXPECT_GT(at(&server), at(&mutex));
    EXPECT_GT(at(&server), at(&replies));
}

// Pins the letter case as well as the digest. The device record test compares unique_id with
// MD5Hash itself, so a switch to lower case would go unnoticed there.
TEST(QVADDeviceHelperDigest, MD5IsUpperCaseHex) {
    EXPECT_EQ(NSStringQVAD::MD5Hash(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(NSStringQVAD::MD5Hash("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

// The parameters go in as content, code and come out as code, content. Within a value the slash
// and the question mark stay as they are, a blank becomes %20 and not a plus sign, é becomes its
// two UTF-8 bytes %C3%A9, and & becomes %26 so that it cannot end the value. An address that
// already has a query keeps it in front and is continued with & instead of a second question mark.
TEST(QVRequestForm, ParametersAreSortedEscapedAndAppended) {
    const QVRequestForm::Parameters parameters{{"content", R"({"a":"b c/d?é&"})"}, {"code", "7"}};
    EXPECT_EQ(QVRequestForm::addressWithParameters("http://h/list", parameters),
              "http://h/list?code=7&content=%7B%22a%22%3A%22b%20c/d?%C3%A9%26%22%7D");
    EXPECT_EQ(QVRequestForm::addressWithParameters("http://h/list?x=1", {{"code", "7"}}),
              "http://h/list?x=1&code=7");
}

TEST_F(PromoFixture, TheRequestFormAcceptsOnlyTextHtmlJsonReplies) {
    struct Case {
        const char* name;
        Reply reply;
        bool received;
        nlohmann::json content;
    };
    // The last two columns say whether the success callback runs and what it is given. An empty or
    // blank body counts as received and arrives as JSON null, while a refused reply leaves content
    // at its initial null, so only the received flag tells these cases apart.
    const std::vector<Case> cases = {
        {"json as text/html", {200, "text/html; charset=utf-8", R"({"a":1})"}, true, {{"a", 1}}},
        {"an empty body", {200, "text/html", ""}, true, nullptr},
        {"one blank", {200, "text/html", " "}, true, nullptr},
        {"application/json", {200, "application/json", R"({"a":1})"}, false, nullptr},
        {"HTTP 500 with JSON", {500, "text/html", R"({"a":1})"}, false, nullptr},
        {"garbage", {200, "text/html", "<html>"}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script("/form", c.reply);
        bool done = false;
        bool received = false;
        nlohmann::json content;
        testing::internal::CaptureStderr();
        QVRequestForm::GET(
            server.url("/form"), {{"content", "device-record"}}, 5.0,
            [&](const nlohmann::json& reply) {
                received = done = true;
                content = reply;
            },
            [&](const host::Error&) { done = true; });
        // The result is kept in a variable so that the capture of stderr ends before the assertion
        // can leave the test. GoogleTest allows one stderr capture at a time, and one left open
        // would break the next.
        const bool finished = fern_test::runMainQueueUntil([&] { return done; });
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(finished);
        EXPECT_EQ(received, c.received);
        EXPECT_EQ(content, c.content);
        // A refused reply is said in the log, with the address but not its query.
        EXPECT_EQ(log.find("request to " + server.url("/form") + " failed") != std::string::npos, !c.received)
            << log;
        EXPECT_EQ(log.find("device-record"), std::string::npos) << log;
    }
}

TEST_F(PromoFixture, TheAddressRequestStoresTheListAddresses) {
    script(QVADCommon::kAddressPath,
           {200, "text/html",
            R"({"ctrl_left_banner_list_url":"http://lists/b","ctrl_left_pop_list_url":"http://lists/p",
                                          "ctrl_fixed_pop_list_url":"http://lists/f"})"});
    int successes = 0;
    std::optional<std::string> fixed;
    // Both calls are made before the queue runs, so the second starts while the first is
    // unanswered. Two successes and two recorded targets show that each call sends its own request
    // and gets its own answer.
    for (int i = 0; i < 2; ++i) {
        QVADCommon::requestApiSuccess(
            [&](const auto& banner, const auto& interstitial, const auto& fixedUrl) {
                ++successes;
                fixed = fixedUrl;
            },
            nullptr);
    }
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return successes == 2; }));
    EXPECT_EQ(QVADCommon::adBannerUrl(), "http://lists/b");
    EXPECT_EQ(QVADCommon::adInterstialUrl(), "http://lists/p");
    EXPECT_EQ(fixed, "http://lists/f");
    const auto targets = targetsOf(QVADCommon::kAddressPath);
    ASSERT_EQ(targets.size(), 2u);
    // The comparison is of whole objects: this request carries the bundle identifier and version
    // and nothing else, unlike the events, which carry the device record.
    EXPECT_EQ(contentOf(targets[0]), (nlohmann::json{{"app_bundle_id", host::Bundle::main().identifier()},
                                                     {"app_version", host::Bundle::main().shortVersion()}}));

    // A refused reply keeps them; a reply without a key erases that one.
    script(QVADCommon::kAddressPath,
           {200, "application/json", R"({"ctrl_left_banner_list_url":"http://x"})"});
    bool failed = false;
    QVADCommon::requestApiSuccess(nullptr, [&](const host::Error&) { failed = true; });
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return failed; }));
    EXPECT_EQ(QVADCommon::adBannerUrl(), "http://lists/b");

    script(QVADCommon::kAddressPath, {200, "text/html", R"({"ctrl_left_pop_list_url":"http://lists/p2"})"});
    QVADCommon::requestApiSuccess([&](const auto&, const auto&, const auto&) { ++successes; }, nullptr);
    // The counter goes on from the two successes above, so the third is the answer to this
    // request. That reply names only the pop list, hence the banner address is gone afterwards.
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return successes == 3; }));
    EXPECT_FALSE(QVADCommon::adBannerUrl());
    EXPECT_EQ(QVADCommon::adInterstialUrl(), "http://lists/p2");
}

// Success is not the same as a status of zero. A missing status, or a null reply, reads as 0 and
// succeeds, but a status that is present as null or as an array, or a reply that is itself an
// array, reads as 0 and still fails. The text keeps what was sent: strings without quotes, other
// values as JSON, and null when there is no status.
TEST(QVListReply, ReadsTheStatusAsAnIntegerAndAMissingOneAsZero) {
    struct Row {
        const char* reply;
        long long status;
        bool succeeded;
        const char* text;
    };
    // Numbers lose their fraction towards zero, so 0.5 succeeds as 0 while -1.9 fails as -1.
    // Strings are read by their leading integer after blanks: " 7 apples" gives 7, and "zero",
    // having none, gives 0 and so succeeds. Values beyond long long stop at its nearest limit
    // instead of wrapping, so 18446744073709551615 reads as the maximum and not as -1.
    const Row rows[] = {
        {R"({"status":0})", 0, true, "0"},
        {R"({"data":{"list":[]}})", 0, true, "null"},
        {"null", 0, true, "null"},  // a reply without content
        {R"({"status":3})", 3, false, "3"},
        {R"({"status":-2})", -2, false, "-2"},
        {R"({"status":"0"})", 0, true, "0"},
        {R"({"status":" 7 apples"})", 7, false, " 7 apples"},
        {R"({"status":"zero"})", 0, true, "zero"},
        {R"({"status":0.5})", 0, true, "0.5"},
        {R"({"status":-1.9})", -1, false, "-1.9"},
        {R"({"status":"1.5"})", 1, false, "1.5"},
        {R"({"status":1e300})", std::numeric_limits<long long>::max(), false, "1e+300"},
        {R"({"status":"-99999999999999999999"})", std::numeric_limits<long long>::min(), false,
         "-99999999999999999999"},
        {R"({"status":18446744073709551615})", std::numeric_limits<long long>::max(), false,
         "18446744073709551615"},
        {R"({"status":true})", 1, false, "true"},
        {R"({"status":null})", 0, false, "null"},
        {R"({"status":[0]})", 0, false, "[0]"},
        {R"([0])", 0, false, "null"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reply);
        const QVListReply reply = QVListReply::read(nlohmann::json::parse(row.reply));
        EXPECT_EQ(reply.status, row.status);
        EXPECT_EQ(reply.succeeded(), row.succeeded);
        EXPECT_EQ(reply.statusText(), row.text);
    }
}

TEST(QVListReply, ReadsTheTimerAsSecondsAndTheListOnlyWhenItIsAnArray) {
    const auto read = [](const char* text) { return QVListReply::read(nlohmann::json::parse(text)); };
    // Numbers pass through unchanged, even negative or huge ones, so whoever uses the timer must
    // set its own bounds. Strings give their leading decimal number, "2.5s" being 2.5. Hexadecimal
    // and nan are not accepted as numbers and give 0, the same as a missing or null timer.
    const std::pair<const char*, double> timers[] = {
        {R"({"status":0,"timer":45})", 45},       {R"({"status":0,"timer":"30"})", 30},
        {R"({"status":0,"timer":"2.5s"})", 2.5},  {R"({"status":0,"timer":0.25})", 0.25},
        {R"({"status":0,"timer":-5})", -5},       {R"({"status":0})", 0},
        {R"({"status":0,"timer":"soon"})", 0},    {R"({"status":0,"timer":"0x10"})", 0},
        {R"({"status":0,"timer":"nan"})", 0},     {R"({"status":0,"timer":null})", 0},
        {R"({"status":0,"timer":1e300})", 1e300},
    };
    for (const auto& [text, seconds] : timers) {
        SCOPED_TRACE(text);
        EXPECT_EQ(read(text).timer, seconds);
    }
    // A decimal string too large for a double becomes infinity, not 0, so code that uses the timer
    // can meet a value that is not finite.
    EXPECT_TRUE(std::isinf(read(R"({"timer":"1e999"})").timer));
    ASSERT_NE(read(R"({"status":0,"data":{"list":[{"banner_id":1}]}})").firstEntry(), nullptr);
    EXPECT_EQ(read(R"({"status":0,"data":{"list":[]}})").firstEntry(), nullptr);
    // A null first element counts as no entry, just like an empty list. The two checks after it
    // differ: there the list itself is absent, because an object or a null data member is not read
    // as a list.
    EXPECT_EQ(read(R"({"status":0,"data":{"list":[null]}})").firstEntry(), nullptr);
    EXPECT_FALSE(read(R"({"status":0,"data":{"list":{"a":1}}})").list);
    EXPECT_FALSE(read(R"({"status":0,"data":null})").list);
}

TEST_F(PromoFixture, EventsCarryTheRecordAndEchoListValuesWithTheirTypes) {
    const nlohmann::json entry{
        {"list_id", 5}, {"banner_id", 12}, {"update_increase", "3"}, {"event_id", "e9"}};
    // The fourth argument names the key under which the entry holds its advert's number, here
    // banner_id, and that value becomes ad_id. The number 12 must arrive as a number and
    // update_increase "3" as a string.
    QVADEvent::eventRequest("unit-7",
                            QVADEvent::eventContent("补余", "横幅广告", entry, "banner_id", "点击"));
    host::LocalNotification tapped;
    tapped.userInfo["msg_id"] = host::PlistValue("m42");
    QVADEvent::eventLocalNotification(&tapped);
    // A null notification sends nothing: three calls are made, yet exactly two targets are
    // expected. Running the queue a little longer after the second request gives an unwanted third
    // one time to show up.
    QVADEvent::eventLocalNotification(nullptr);
    ASSERT_TRUE(server.waitForRequests(2, 5));
    fern_test::runMainQueueFor(0.05);

    const auto targets = targetsOf(QVADEvent::kEventPath);
    ASSERT_EQ(targets.size(), 2u);
    // The two requests may arrive in either order, so they are told apart by the code parameter,
    // which only the first event has. viewEvent refers into targets, which is what lets the next
    // line compare addresses to pick the other one.
    const std::string& viewEvent = targets[0].find("code=") != std::string::npos ? targets[0] : targets[1];
    const std::string& pushEvent = &viewEvent == &targets[0] ? targets[1] : targets[0];
    EXPECT_LT(viewEvent.find("code=unit-7"), viewEvent.find("content="));
    const nlohmann::json view = contentOf(viewEvent);
    EXPECT_EQ(view["action"], "点击");
    EXPECT_EQ(view["ad_format"], "横幅广告");
    EXPECT_EQ(view["ad_id"], 12);
    EXPECT_EQ(view["ad_list_id"], 5);
    EXPECT_EQ(view["ad_version"], "3");
    EXPECT_EQ(view["event_id"], "e9");
    // Twelve members come from the device record. The other seven are the six checked above by
    // name and one that is not looked up here.
    EXPECT_EQ(view.size(), 12u + 7u);

    EXPECT_EQ(pushEvent.find("code="), std::string::npos);
    const nlohmann::json push = contentOf(pushEvent);
    EXPECT_EQ(push["position_code"], "PUSH消息");
    // Without a list entry to copy from, the three list values are the string "0" and not the
    // number, and event_id is left out altogether.
    EXPECT_EQ(push["ad_list_id"], "0");
    EXPECT_EQ(push["ad_id"], "0");
    EXPECT_EQ(push["ad_version"], "0");
    EXPECT_EQ(push["msg_id"], "m42");
    EXPECT_FALSE(push.contains("event_id"));
}

TEST_F(PromoFixture, TheInstallPingEscapesTheDeviceNameAsOneValue) {
    host::DeviceIdentity::current().setName(std::string("Bob Phone&x=1#?"));
    host::DeviceIdentity::current().setIdentifierForVendor(std::nullopt);
    GameCode::initCode()->makeCode();
    GameCode::initCode()->makeCode();
    ASSERT_TRUE(server.waitForRequests(2, 5));
    // The device name holds &, =, # and ?, each of which could end the value or the query if sent
    // raw, so all four are escaped, the question mark too, which the request form leaves alone.
    // The colons of the MAC address stay raw. A missing vendor identifier leaves idfv present but
    // empty.
    const std::string expected = "/ping/" + std::string(QVSettings::kAnalyticsAppKey) +
                                 "/?devicename=Bob%20Phone%26x%3D1%23%3F&mac=" + kMacText + "&idfa=" + kIdfa +
                                 "&idfv=";
    for (const auto& request : server.requests()) EXPECT_EQ(request.target, expected);
    fern_test::runMainQueueFor(0.05);
}

TEST_F(PromoFixture, ServerLinksOpenOnlyForTheWebAndTheStore) {
    host::Application& application = host::Application::shared();
    // The application agrees to open everything, so a false result below can only come from the
    // check of the link itself.
    application.setURLOpenAnswer([](const std::string&) { return true; });
    const size_t before = application.openedURLs().size();
    EXPECT_TRUE(QVLinks::openServerLink("https://example.com/app"));
    EXPECT_TRUE(QVLinks::openServerLink("itms-apps://itunes.example/app/id1"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(QVLinks::openServerLink("javascript:alert(1)"));
    EXPECT_FALSE(QVLinks::openServerLink("file:///etc/passwd"));
    EXPECT_FALSE(QVLinks::openServerLink("http:relative"));
    // Links that name no server.
    for (const char* link :
         {"https:///etc/passwd", "http://", "https://?q=1", "http://#top", "HTTP:///", "https://:443/x",
          "https://user@/x", "https://user@:80", "itms-apps:///app/id1", "itms://"}) {
        EXPECT_FALSE(QVLinks::openServerLink(link)) << link;
    }
    // Something is there, but not a host name, an IPv4 address or a bracketed IPv6 address.
    const std::string notAHost[] = {"http://[]/",
                                    "http://[/",
                                    "http://%00/",
                                    "http://.../",
                                    "http://a..b/",
                                    "http://.a/",
                                    "http://a./",
                                    "http://-a/",
                                    "http://a-/",
                                    "http://a_b/",
                                    "http://a b/",
                                    "http://a\\b/",
                                    "http://\xC3\xA9.example/",
                                    "http://" + std::string(64, 'a') + ".example/",
                                    "http://1.2.3.256/",
                                    "http://1.2.3/",
                                    "http://01.2.3.4/",
                                    "http://[::1/",
                                    "http://::1/",
                                    "http://[::1]x/",
                                    "http://[1::2::3]/",
                                    "http://[fe80::1%25en0]/",
                                    "http://[v1.x]/",
                                    "http://a:b/",
                                    "http://a:80x/",
                                    std::string("http://1.2.3.4\0.evil/", 21)};
    for (const std::string& link : notAHost) EXPECT_FALSE(QVLinks::openServerLink(link)) << link;
    const std::string refusals = testing::internal::GetCapturedStderr();
    EXPECT_NE(refusals.find("link refused: \"javascript:alert(1)\""), std::string::npos);
    EXPECT_NE(refusals.find("link refused: \"https:///etc/passwd\""), std::string::npos);
    EXPECT_NE(refusals.find("link refused: \"http://[]/\""), std::string::npos);
    // Still only the two links opened at the start: a refused link must not reach the application
    // at all, besides returning false.
    EXPECT_EQ(application.openedURLs().size(), before + 2);
    const std::string openable[] = {"http://a",
                                    "https://user@host:8080/x",
                                    "https://[::1]/",
                                    "https://[::1]:8443",
                                    "itms://itunes.example/app/id1",
                                    "HTTPS://example.com?q=1",
                                    "http://1.2.3.4/",
                                    "http://0.0.0.0:80",
                                    "https://[2001:db8::ffff:1.2.3.4]/x",
                                    "http://xn--bcher-kva.example/",
                                    "http://a-b.c0m/",
                                    "http://" + std::string(63, 'a') + ".example/",
                                    "http://a:/",
                                    "http://1a.2b/"};
    // The accepted forms show what the check leaves free: the scheme in either case, a user name
    // before the host, a port that is empty after its colon, and a query straight after the host.
    // 1a.2b passes as a host name because its last part is not purely digits.
    for (const std::string& link : openable) EXPECT_TRUE(QVLinks::openServerLink(link)) << link;
    EXPECT_EQ(application.openedURLs().size(), before + 2 + std::size(openable));
    // For a link that passes the check, the application's own answer is returned. The hook is
    // cleared afterwards because the application object is shared with other tests.
    application.setURLOpenAnswer([](const std::string&) { return false; });
    EXPECT_FALSE(QVLinks::openServerLink("http://example.com"));
    application.setURLOpenAnswer(nullptr);
}

// Gives each schedule test a centre with no request under way, no scheduled notifications and no
// stored list.
class LocalNotificationSchedule : public PromoFixture {
protected:
    // The server has to run before the centre is first asked for, and the clearing has to come
    // last: the drained reply is a successful one with a list, so it would put a stored list back
    // if the key were removed earlier.
    void SetUp() override {
        PromoFixture::SetUp();
        drainTheCentersOwnFirstRequest();
        host::LocalNotifications::shared().cancelAllLocalNotifications();
        host::UserDefaults::standard().removeObject(QVLocalNotificationCenter::kStoredListKey);
    }

    // Asks for the schedule and waits for the answer to be taken in.
    QVLocalNotificationCenter& fetch(const std::string& body) {
        script(QVLocalNotificationCenter::kSchedulePath, {200, "text/html", body});
        QVLocalNotificationCenter& center = QVLocalNotificationCenter::sharedCenter();
        const size_t before = targetsOf(QVLocalNotificationCenter::kSchedulePath).size();
        // A bare string cannot be taken for a list from the server, so it marks the old value. The
        // wait below ends when the reply has replaced it or removed it, which also covers replies
        // that bring back the earlier list.
        center.setDataArray(nlohmann::json("pending"));
        center.requestData();
        EXPECT_TRUE(server.waitForRequests(before + 1, 5));
        EXPECT_TRUE(fern_test::runMainQueueUntil(
            [&] { return !center.dataArray() || *center.dataArray() != nlohmann::json("pending"); }));
        return center;
    }

    // The shared centre asks once when it is made (anew in every test); that answer must not land in the
    // middle of a test's own fetch, so the fixture waits for it.
    void drainTheCentersOwnFirstRequest() {
        const nlohmann::json marker = nlohmann::json::array({"first"});
        // Scripted before the centre is touched, since making it sends the request. The path's
        // default empty reply would not produce the marker, and the wait would run out.
        script(QVLocalNotificationCenter::kSchedulePath,
               {200, "text/html", R"({"status":0,"data":{"list":["first"]}})"});
        QVLocalNotificationCenter& center = QVLocalNotificationCenter::sharedCenter();
        ASSERT_TRUE(fern_test::runMainQueueUntil(
            [&] { return center.dataArray() && *center.dataArray() == marker; }));
    }

    // Midnight of a fixed day plus whole hours: 1700000000 % 86400 is 80000, so the day starts at
    // 1699920000 and at(9) is 1699952400. Hours above 23 run into the next day. The result matches
    // local clock times only because the fixture sets the time zone to UTC.
    static std::time_t at(int hour) { return 1700000000 - 1700000000 % 86400 + hour * 3600; }
};

TEST_F(LocalNotificationSchedule, EntriesBecomeDailyNotificationsAtTheirNextTime) {
    QVLocalNotificationCenter& center = fetch(R"({"status":0,"data":{"list":[
        {"msg_sending_time":"08:00:00","msg_content":"morning","msg_id":"m1"},
        {"msg_sending_time":"10:30:00","msg_content":"later","msg_id":2},
        {"msg_sending_time":"8:00","msg_content":"bad"},{"msg_sending_time":"25:00:00"},{"msg_content":"no time"},
        null,"text"]}})");
    const auto stored = host::UserDefaults::standard().arrayForKey(QVLocalNotificationCenter::kStoredListKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 6u);  // the null is not kept

    center.setCurrentTime([] { return at(9); });
    center.schedeuleAll();
    center.schedeuleAll();
    const auto& scheduled = host::LocalNotifications::shared().scheduledLocalNotifications();
    // Of the six stored entries two qualify. The others have a time without seconds, an hour of
    // 25, no time, or are not objects; they are kept in the store but skipped here. The count is
    // still two after two runs, so scheduling replaces the earlier notifications instead of adding
    // to them.
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].fireDate, at(24 + 8));  // 08:00 has passed at 09:00: tomorrow
    EXPECT_EQ(scheduled[1].fireDate, at(10) + 1800);
    EXPECT_EQ(scheduled[0].repeatInterval, host::LocalNotification::RepeatInterval::Day);
    EXPECT_EQ(scheduled[0].alertBody, "morning");
    EXPECT_EQ(scheduled[0].soundName, host::LocalNotifications::kDefaultSoundName);
    EXPECT_EQ(scheduled[0].userInfo.at("msg_id").stringValue(), "m1");
    EXPECT_GE(host::LocalNotifications::shared().registrationCount(), 2);

    // With the clock before 08:00 the same entry fires on the current day, so the next time is
    // worked out anew on each run.
    center.setCurrentTime([] { return at(7); });
    center.schedeuleAll();
    EXPECT_EQ(host::LocalNotifications::shared().scheduledLocalNotifications()[0].fireDate, at(8));
}

TEST_F(LocalNotificationSchedule, OtherStatusesKeepTheStoredListAndAMissingListRemovesIt) {
    fetch(R"({"status":0,"data":{"list":[{"msg_sending_time":"08:00:00","msg_content":"a"}]}})");
    QVLocalNotificationCenter& center = fetch(R"({"status":3,"data":{"list":[]}})");
    ASSERT_TRUE(center.dataArray());
    // The marker set by fetch would also have size 1, as a JSON string does in nlohmann::json. It
    // is the wait inside fetch that shows it has gone.
    EXPECT_EQ(center.dataArray()->size(), 1u);
    EXPECT_EQ(host::UserDefaults::standard().arrayForKey(QVLocalNotificationCenter::kStoredListKey)->size(),
              1u);

    fetch("garbage");
    EXPECT_EQ(center.dataArray()->size(), 1u);

    // An empty list with status 0 is a valid answer, unlike the empty list with status 3 above: it
    // takes the place of the old one and leaves nothing to schedule.
    fetch(R"({"status":0,"data":{"list":[]}})");
    center.schedeuleAll();
    EXPECT_TRUE(host::LocalNotifications::shared().scheduledLocalNotifications().empty());

    // No status reads as 0: the list is taken and stored.
    fetch(R"({"data":{"list":[{"msg_sending_time":"09:00:00"},{"msg_sending_time":"10:00:00"}]}})");
    EXPECT_EQ(center.dataArray()->size(), 2u);
    EXPECT_EQ(host::UserDefaults::standard().arrayForKey(QVLocalNotificationCenter::kStoredListKey)->size(),
              2u);

    // The string "0" reads as success, and with no data there is no list, so the list is removed
    // from memory and from the defaults. This differs from a failed reply, which keeps both.
    fetch(R"({"status":"0"})");
    EXPECT_FALSE(center.dataArray());
    EXPECT_FALSE(host::UserDefaults::standard().objectForKey(QVLocalNotificationCenter::kStoredListKey));
    center.schedeuleAll();
    EXPECT_TRUE(host::LocalNotifications::shared().scheduledLocalNotifications().empty());
}

TEST_F(LocalNotificationSchedule, ATappedNotificationIsLoggedAndOffersTheSplash) {
    QVLocalNotificationCenter& center = QVLocalNotificationCenter::sharedCenter();
    int splashes = 0;
    center.isSplashInterstitialLoaded = [] { return true; };
    center.showSplashInterstitial = [&] { ++splashes; };
    host::LocalNotification tapped;
    tapped.userInfo["msg_id"] = host::PlistValue("m7");
    host::NotificationCenter::defaultCenter().post(
        QVLocalNotificationCenter::kDidReceiveLocalNotification, nullptr,
        {{host::LocalNotifications::kLocalNotificationKey, tapped}});
    // Checked without running the main queue, so the observer must act within post itself. The
    // event, by contrast, goes out as a request and has to be waited for.
    EXPECT_EQ(splashes, 1);
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return !targetsOf(QVADEvent::kEventPath).empty(); }));
    EXPECT_EQ(contentOf(targetsOf(QVADEvent::kEventPath)[0])["msg_id"], "m7");
    // The show hook refers to the local counter, so it is removed before the counter goes out of
    // scope.
    center.isSplashInterstitialLoaded = nullptr;
    center.showSplashInterstitial = nullptr;
}
