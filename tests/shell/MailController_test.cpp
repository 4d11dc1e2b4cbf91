/*
 * Checks what MailController hands to the mail composer and how long the controller lives. Each
 * test calls mail(), finds the composer as the root controller's presented one, reads its fields,
 * then finishes it and runs the dismissal out on a manual clock. The composer has to be finished
 * before the next mail, since the root controller is shared within a test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/services/MailComposer.h"
#include "host/app/ManualClock.h"
#include "host/app/RunLoop.h"
#include "host/views/ViewController.h"
#include "host/views/Window.h"
#include "shell/ios/MailController.h"
#include "support/PlatformFixtures.h"

namespace {

class MailControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The manual clock goes in before any view is shown, so transitions are timed by it and
        // not by real time.
        host::Clock::install(&clock);
        root.setView(std::make_unique<host::View>());
        window.setRootViewController(&root);
        window.makeKeyAndVisible();
    }
    // Takes the clock out while it still exists; it is a member and dies with the fixture.
    void TearDown() override { host::Clock::install(nullptr); }

    // Lets the composer's dismissal run to its end.
    void endTransition() {
        // Time moves first, then the timers that have come due are fired.
        clock.advance(0.3);
        host::RunLoop::main().fireTimers();
    }
    // Null when nothing is presented or when the presented controller is of another type, so tests
    // assert on it before use.
    host::MailComposer* composer() const {
        return dynamic_cast<host::MailComposer*>(root.presentedViewController());
    }

    host::ManualClock clock;
    host::Window window{{{0, 0}, {320, 568}}};
    host::ViewController root;
};

TEST_F(MailControllerTest, AttachesTheScreenshotForPngAndJpgOnly) {
    const struct {
        const char* type;
        // A null mimeType marks a type whose picture is left out: the mail still opens, with no
        // attachment.
        const char* mimeType;
    } cases[] = {{"png", "image/png"}, {"jpg", "image/jpg"}, {"gif", nullptr}};
    for (const auto& c : cases) {
        // The block below drops the test's only strong reference, so a live weak pointer
        // afterwards shows that something else keeps the controller.
        std::weak_ptr<MailController> watched;
        {
            auto controller = MailController::create();
            watched = controller;
            controller->mail("a@example.com", "Subject", "Body", std::string("bytes"), c.type);
        }
        host::MailComposer* shown = composer();
        ASSERT_NE(shown, nullptr) << c.type;
        EXPECT_EQ(shown->subject(), "Subject");
        EXPECT_EQ(shown->toRecipients(), std::vector<std::string>{"a@example.com"});
        EXPECT_EQ(shown->messageBody(), "Body");
        EXPECT_FALSE(shown->isBodyHTML());
        if (c.mimeType) {
            ASSERT_EQ(shown->attachments().size(), 1u) << c.type;
            EXPECT_EQ(shown->attachments()[0].mimeType, c.mimeType);
            EXPECT_EQ(shown->attachments()[0].fileName, "screenshot");
            EXPECT_EQ(shown->attachments()[0].data, "bytes");
        } else {
            EXPECT_TRUE(shown->attachments().empty()) << c.type;
        }

        EXPECT_FALSE(watched.expired()) << "kept while its composer is up";
        shown->finish(host::MailComposerDelegate::Result::Sent);
        // The composer stops being the presented controller at once, while the controller's
        // release is checked only after the transition has ended.
        EXPECT_EQ(root.presentedViewController(), nullptr);
        endTransition();
        EXPECT_TRUE(watched.expired());
    }
}

TEST_F(MailControllerTest, WithoutRecipientOrImageTheMailIsPlain) {
    // The typed null pointer selects the overload that takes an image; "png" alone attaches
    // nothing.
    MailController::create()->mail("", "S", "B", std::shared_ptr<host::Image>(), "png");
    ASSERT_NE(composer(), nullptr);
    EXPECT_TRUE(composer()->toRecipients().empty());
    EXPECT_TRUE(composer()->attachments().empty());
    composer()->finish(host::MailComposerDelegate::Result::Cancelled);
    endTransition();
}

TEST_F(MailControllerTest, AnImageIsAttachedAsItsPngData) {
    const std::string png = fern_test::pngFile(2, 2);
    MailController::create()->mail("", "S", "B", host::Image::imageWithData(png), "png");
    ASSERT_NE(composer(), nullptr);
    ASSERT_EQ(composer()->attachments().size(), 1u);
    // The attachment has to match the source file byte for byte, not just decode to the same
    // picture.
    EXPECT_EQ(composer()->attachments()[0].data, png);
    composer()->finish(host::MailComposerDelegate::Result::Sent);
    endTransition();
}

}  // namespace
