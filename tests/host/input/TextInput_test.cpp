/*
 * Feeds hand-made SDL events to the application and checks what reaches the first responder and
 * when the on-screen keyboard is announced. Views and keyboard notifications write to one log, so
 * a single comparison covers both the content and the order. The keyboard, its settings and the
 * notification center are shared by the whole process, so the tests give up focus, restore
 * settings and unsubscribe before they end.
 */
#include "host/input/TextInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/app/Application.h"
#include "host/app/NotificationCenter.h"
#include "host/views/Screen.h"
#include "host/views/View.h"

namespace {

using Log = std::vector<std::string>;

// A view that takes typing and records it.
class TypingView : public host::View, public host::KeyInput {
public:
    // The log is borrowed and has to outlive the view; the name tells several views apart in one
    // log.
    explicit TypingView(Log* log, std::string name = "view") : _log(log), _name(std::move(name)) {}
    bool canBecomeFirstResponder() override { return accepts; }
    bool hasText() override { return false; }
    void insertText(const std::string& text) override { _log->push_back(_name + " insert " + text); }
    void deleteBackward() override { _log->push_back(_name + " delete"); }

    // Lets a test make the view refuse focus.
    bool accepts = true;

private:
    Log* _log;
    std::string _name;
};

// A responder without typing: focus moves to it and the keyboard goes.
class PlainResponder : public host::View {
public:
    bool canBecomeFirstResponder() override { return true; }
};

// The event type decides which member of the SDL union is filled. Copying at most one byte less
// than the array holds leaves room for the terminating zero.
SDL_Event textEvent(Uint32 type, const char* text) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_TEXTINPUT) {
        std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    } else {
        std::strncpy(event.edit.text, text, sizeof event.edit.text - 1);
    }
    return event;
}

SDL_Event keyEvent(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    return event;
}

class TextInputTest : public ::testing::Test {
protected:
    // Each notification is kept twice: whole, for checks of its user info, and by name in the log,
    // where its place among the views' entries shows.
    TextInputTest() {
        for (const char* name :
             {host::TextInput::kKeyboardWillShowNotification, host::TextInput::kKeyboardDidShowNotification,
              host::TextInput::kKeyboardWillHideNotification,
              host::TextInput::kKeyboardDidHideNotification}) {
            host::NotificationCenter::defaultCenter().addObserver(this, name,
                                                                  [this](const host::Notification& n) {
                                                                      notifications.push_back(n);
                                                                      log.push_back(n.name);
                                                                  });
        }
    }
    // The registered lambdas hold this fixture's pointer, so they must be gone before the fixture
    // is.
    ~TextInputTest() override { host::NotificationCenter::defaultCenter().removeObserver(this); }

    void deliver(const SDL_Event& event) { host::Application::shared().handleEvent(event); }

    Log log;
    std::vector<host::Notification> notifications;
};

TEST_F(TextInputTest, TypingReachesTheFirstResponderWhileTheKeyboardIsUp) {
    TypingView view(&log);
    deliver(textEvent(SDL_TEXTINPUT, "lost"));
    EXPECT_TRUE(log.empty()) << "no first responder yet";

    // A refusal must leave the keyboard down: the log expected at the end has no entry for this
    // attempt.
    view.accepts = false;
    EXPECT_FALSE(view.becomeFirstResponder());
    view.accepts = true;
    ASSERT_TRUE(view.becomeFirstResponder());
    EXPECT_TRUE(view.isFirstResponder());
    EXPECT_TRUE(host::TextInput::shared().isKeyboardShown());
    // The accented letter is two bytes in UTF-8 and must arrive whole, in one insertion.
    deliver(textEvent(SDL_TEXTINPUT, "h\xC3\xA9"));
    deliver(keyEvent(SDLK_BACKSPACE));
    // Return arrives as an inserted newline, while the key press of a letter adds nothing to the
    // log: letters come as text events, and handling both would type them twice.
    deliver(keyEvent(SDLK_RETURN));
    deliver(keyEvent(SDLK_a));
    EXPECT_TRUE(view.resignFirstResponder());
    // Focus is gone, so this text must not appear in the log.
    deliver(textEvent(SDL_TEXTINPUT, "after"));
    EXPECT_EQ(log, (Log{"UIKeyboardWillShowNotification", "UIKeyboardDidShowNotification",
                        "view insert h\xC3\xA9", "view delete", "view insert \n",
                        "UIKeyboardWillHideNotification", "UIKeyboardDidHideNotification"}));
}

TEST_F(TextInputTest, NotificationsCarryTheKeyboardFramesAndDuration) {
    const host::Rect screen = host::Screen::main().bounds();
    host::TextInput::shared().setKeyboardHeight(200);
    host::TextInput::shared().setAnimationDuration(0.3);
    TypingView view(&log);
    view.becomeFirstResponder();
    view.resignFirstResponder();
    ASSERT_EQ(notifications.size(), 4u);
    // On a screen 480 points high, a keyboard of 200 has its top at 280 when shown and at 480,
    // just below the screen, when hidden.
    const host::Rect shown{{0, screen.size.height - 200}, {screen.size.width, 200}};
    const host::Rect hidden{{0, screen.size.height}, {screen.size.width, 200}};
    auto frame = [](const host::Notification& n, const char* key) {
        // A missing key or a value of another type throws here, which fails the test.
        return std::any_cast<host::Rect>(n.userInfo.at(key));
    };
    for (size_t i = 0; i < notifications.size(); ++i) {
        // Entries 0 and 1 are the will and did show pair, 2 and 3 the hide pair, for which begin
        // and end swap.
        const bool showing = i < 2;
        const host::Rect begin = frame(notifications[i], host::TextInput::kKeyboardFrameBeginUserInfoKey);
        const host::Rect end = frame(notifications[i], host::TextInput::kKeyboardFrameEndUserInfoKey);
        EXPECT_EQ(begin.origin.y, showing ? hidden.origin.y : shown.origin.y) << i;
        EXPECT_EQ(end.origin.y, showing ? shown.origin.y : hidden.origin.y) << i;
        EXPECT_EQ(end.size, shown.size);
        EXPECT_EQ(std::any_cast<double>(
                      notifications[i].userInfo.at(host::TextInput::kKeyboardAnimationDurationUserInfoKey)),
                  0.3);
    }
    // The text input outlives this test, so the height and duration are set again for the tests
    // that follow.
    host::TextInput::shared().setKeyboardHeight(216);
    host::TextInput::shared().setAnimationDuration(0.25);
}

TEST_F(TextInputTest, FocusPassesBetweenInputsWithoutTheKeyboardGoing) {
    TypingView first(&log, "first");
    TypingView second(&log, "second");
    first.becomeFirstResponder();
    // Focus goes straight from one typing view to another, so no hide or show entry may come
    // between the first show pair and "second insert x".
    second.becomeFirstResponder();
    EXPECT_FALSE(first.isFirstResponder());
    deliver(textEvent(SDL_TEXTINPUT, "x"));
    {
        PlainResponder plain;
        // This responder takes no typing, so the first hide pair is logged here; giving focus back
        // to the second view logs another show pair.
        plain.becomeFirstResponder();
        EXPECT_FALSE(host::TextInput::shared().isKeyboardShown());
        second.becomeFirstResponder();
    }
    // A first responder that goes away takes the keyboard with it.
    TypingView* temporary = new TypingView(&log, "temporary");
    temporary->becomeFirstResponder();
    // The view is deleted while it has focus. That must log the last hide pair and leave no first
    // responder, so the "y" sent next reaches nobody.
    delete temporary;
    EXPECT_EQ(host::TextInput::shared().firstResponder(), nullptr);
    deliver(textEvent(SDL_TEXTINPUT, "y"));
    EXPECT_EQ(log, (Log{"UIKeyboardWillShowNotification", "UIKeyboardDidShowNotification", "second insert x",
                        "UIKeyboardWillHideNotification", "UIKeyboardDidHideNotification",
                        "UIKeyboardWillShowNotification", "UIKeyboardDidShowNotification",
                        "UIKeyboardWillHideNotification", "UIKeyboardDidHideNotification"}));
}

}  // namespace
