/*
 * Drives the static calls of URLUtil and reads back what they left behind in the host layer: the
 * links the application opened, the controller presented on the test window, and the alerts on
 * view. The link tests compare whole strings, so a change to one escaped character fails them. The
 * mail tests follow one call down three routes, chosen by whether a composer is available and
 * whether it can send.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/views/AlertView.h"
#include "host/app/Application.h"
#include "host/data/Bundle.h"
#include "host/app/Device.h"
#include "host/services/MailComposer.h"
#include "host/views/ViewController.h"
#include "host/views/Window.h"
#include "shell/ios/URLUtil.h"
#include "support/PlatformFixtures.h"

namespace {

// Hands back a reference rather than a copy, so each call reads the list as it stands at that
// moment.
const std::vector<std::string>& opened() {
    return host::Application::shared().openedURLs();
}

// Eight calls give seven entries, in call order. The two message links escape their text fully
// ("&" becomes %26, and the store link inside the tweet loses its bare slashes), while the map
// link escapes spaces but keeps "&", "/" and "#".
TEST(URLUtil, LinksOfEachKind) {
    URLUtil::sendFacebookMsg("a b&c");
    URLUtil::sendTwitterMsg("hi", "42");
    URLUtil::launchAppstore("42");
    URLUtil::launchGoogleMap("Main St & 5th/Ave #2");
    URLUtil::launchPhone("123");
    URLUtil::launchSMS("456");
    URLUtil::launchURL("https://example.com/a?b=c");
    URLUtil::launchURL("not a url");  // refused by the platform
    EXPECT_EQ(opened(), (std::vector<std::string>{
                            "fb://post/a%20b%26c",
                            "twitter://post?message=hi%20http%3A%2F%2Fitunes.apple.com%2Fapp%2Fid42",
                            "http://itunes.apple.com/app/id42",
                            "http://maps.google.com/maps?q=Main%20St%20&%205th/Ave%20#2",
                            "tel://123",
                            "sms:456",
                            "https://example.com/a?b=c",
                        }));
}

TEST(URLUtil, EncodeValueEscapesEveryReservedCharacter) {
    EXPECT_EQ(URLUtil::urlEncodeValue(":/?#[]@!$&'()*+,;="),
              "%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D");
    // The four unreserved marks stay as they are. A percent sign is itself escaped, so a value
    // that is already encoded would be encoded twice. "ü" gives one escape for each of its two
    // UTF-8 bytes.
    EXPECT_EQ(URLUtil::urlEncodeValue("a-b_c.d~e 100% ü"), "a-b_c.d~e%20100%25%20%C3%BC");
}

TEST(URLUtil, FeedbackMailLinkCarriesTheVersionsAndTheCode) {
    // Set before the call, because the body quotes it: 9.3 shows up between two escaped spaces in
    // the expected text.
    host::Device::setSystemVersion("9.3");
    URLUtil::launchAppleMail("me@example.com", "A7");
    ASSERT_EQ(opened().size(), 1u);
    const std::string expected =
        "mailto:me@example.com?cc=&bcc=&subject=Tarnhop%E5%8F%8D%E9%A6%88"
        "&body=%3Cb%3E%20%3C/"
        "b%3E%20%0A%0A%0A%0A-------%E4%BB%A5%E4%B8%8B%E5%86%85%E5%AE%B9%E8%AF%B7%E4%BF%9D%E7%95%99"
        "--------%0A%E7%B3%BB%E7%BB%9F%E7%89%88%E6%9C%AC:%209.3%20%0A%20%E6%B8%B8%E6%88%8F%E7%89%88%E6%9C%AC:"
        "%201%20%0A"
        "%20Code:A7";
    EXPECT_EQ(opened()[0], expected);
}

class InAppMailTest : public ::testing::Test {
protected:
    // Declared ahead of `root`, which binds to a member of it: members are initialised in the
    // order of their declaration.
    fern_test::PresentingWindow screen;
    host::ViewController& root = screen.root;
};

TEST_F(InAppMailTest, TheComposerIsUsedWhenItCanSend) {
    host::MailComposer::setCanSendMail(true);
    URLUtil::launchAppleMailInApp("ignored", "me@example.com", "S", "B", nullptr, "png");
    // The cast gives null both when nothing is presented and when the controller is of another
    // type, so the assertion covers the two cases.
    auto* composer = dynamic_cast<host::MailComposer*>(root.presentedViewController());
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->toRecipients(), std::vector<std::string>{"me@example.com"});
    EXPECT_TRUE(opened().empty());
    composer->finish(host::MailComposerDelegate::Result::Cancelled);
}

// Sets neither mail flag, so it rests on the defaults: a composer that exists but cannot send.
// Button 0 opens nothing; button 1 opens a mail link.
TEST_F(InAppMailTest, WithoutAMailAccountAnAlertOffersTheMailLink) {
    URLUtil::launchAppleMailInApp("ignored", "me@example.com", "S", "B", nullptr, "png");
    EXPECT_EQ(root.presentedViewController(), nullptr);
    auto alerts = host::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), "系统未设置邮箱，现在是否进行设置？");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(1), "确定");
    alerts[0]->dismissWithClickedButtonIndex(0, true);
    EXPECT_TRUE(opened().empty());

    URLUtil::launchAppleMailInApp("ignored", "me@example.com", "S", "B", nullptr, "png");
    // The first alert has been dismissed by now, so index 0 is the alert of the second call.
    host::AlertView::visibleAlerts().at(0)->dismissWithClickedButtonIndex(1, true);
    ASSERT_EQ(opened().size(), 1u);
    // A reverse search that starts at position 0 can match only there, which makes this a test of
    // the prefix.
    EXPECT_EQ(opened()[0].rfind("mailto:?cc=&bcc=", 0), 0u) << "no recipient";
}

// With no composer at all the user is not asked, and unlike the link behind the alert this one
// keeps the recipient.
TEST_F(InAppMailTest, WithoutAComposerTheMailLinkOpensAtOnce) {
    host::MailComposer::setAvailable(false);
    URLUtil::launchAppleMailInApp("ignored", "me@example.com", "S", "B", nullptr, "png");
    ASSERT_EQ(opened().size(), 1u);
    EXPECT_EQ(opened()[0].rfind("mailto:me@example.com?", 0), 0u);
}

}  // namespace
