/*
 * Checks how the surface view turns keyboard notifications, typed text and touches into calls on
 * an input delegate. Notifications carry screen rectangles, which the view converts to design
 * points with y running upwards before the dispatcher passes them on. Text reaches the delegate
 * only while it is attached, whereas keyboard frames reach it regardless. The fixture posts
 * notifications or SDL events, and the tests compare the delegate's log, the caret and the view's
 * frame.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/IMEDispatcher.h"
#include "host/app/Application.h"
#include "host/app/Device.h"
#include "host/app/NotificationCenter.h"
#include "host/input/TextInput.h"
#include "host/views/Window.h"
#include "platform/ios/FernEAGLView.h"
#include "platform/ios/GLViewImpl.h"
#include "support/GLTestFixture.h"

using fern::IMEKeyboardNotificationInfo;
using fern::Rect;
using host::TextInput;
using Orientation = host::Application::InterfaceOrientation;

namespace {

using Log = std::vector<std::string>;

// Rectangles are compared as text so that a failure prints all four numbers. The %g format drops
// trailing zeros, so 216.0 reads as 216.
std::string describe(const Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g,%g,%g,%g)", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

// Records what the dispatcher hands it: texts and the keyboard's end frames.
class RecordingDelegate : public fern::IMEDelegate {
public:
    Log log;
    std::vector<IMEKeyboardNotificationInfo> infos;

protected:
    void insertText(const char* text, size_t length) override {
        // Builds the string from the given length rather than up to a terminator, so the log shows
        // exactly the bytes handed over.
        log.push_back("insert " + std::string(text, length));
    }
    void deleteBackward() override { log.push_back("delete"); }
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override { record("will show", info); }
    void keyboardDidShow(IMEKeyboardNotificationInfo& info) override { record("did show", info); }
    void keyboardWillHide(IMEKeyboardNotificationInfo& info) override { record("will hide", info); }
    void keyboardDidHide(IMEKeyboardNotificationInfo& info) override { record("did hide", info); }

private:
    void record(const std::string& what, const IMEKeyboardNotificationInfo& info) {
        // The log names only the end frame. The begin frame and duration are checked through
        // infos, which gets one entry per notification.
        log.push_back(what + " " + describe(info.end));
        infos.push_back(info);
    }
};

// A text field an edit box would lay over the surface view.
class TextField : public host::View, public host::KeyInput {
public:
    explicit TextField(const char* className) : _className(className) {}
    // Answers to the name given at construction only, which lets one class stand for both a known
    // and an unknown field type.
    bool isKindOfClassNamed(const std::string& name) const override { return name == _className; }
    bool canBecomeFirstResponder() override { return true; }
    bool hasText() override { return false; }
    void insertText(const std::string&) override {}
    void deleteBackward() override {}

private:
    std::string _className;
};

SDL_Event textEvent(Uint32 type, const char* text) {
    SDL_Event event{};
    event.type = type;
    // Text and editing events keep their text in different members of the SDL union, so the type
    // picks the target. The event starts zeroed and at most 31 bytes are copied, which leaves the
    // terminator of the 32-byte buffer in place.
    std::strncpy(type == SDL_TEXTINPUT ? event.text.text : event.edit.text, text, 31);
    return event;
}

SDL_Event backspace() {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_BACKSPACE;
    return event;
}

// The surface view of a 320 x 568 point phone at scale 2, in a window, with a 320 x 568 design canvas
// (GL view scale 2).
class KeyboardTest : public GLTestFixture {
protected:
    void SetUp() override {
        // The base fixture goes first, since the views used below come from it.
        GLTestFixture::SetUp();
        glView().setDesignResolutionSize(320, 568, fern::ResolutionPolicy::SHOW_ALL);
        window.addSubview(eaglView());
    }
    void TearDown() override {
        // System version and orientation are process-wide, and the tests below change both. The
        // view leaves the window before the base fixture tears down.
        host::Device::setSystemVersion("9.3");
        host::Application::shared().setStatusBarOrientation(Orientation::Portrait);
        eaglView().removeFromSuperview();
        GLTestFixture::TearDown();
    }

    // The frames are screen rectangles with y running down. The duration is fixed at 0.25 s.
    void postKeyboard(const char* name, host::Rect begin, host::Rect end) {
        host::NotificationCenter::defaultCenter().post(
            name, nullptr,
            {{TextInput::kKeyboardFrameBeginUserInfoKey, begin},
             {TextInput::kKeyboardFrameEndUserInfoKey, end},
             {TextInput::kKeyboardAnimationDurationUserInfoKey, 0.25}});
    }
    void deliver(const SDL_Event& event) { host::Application::shared().handleEvent(event); }

    host::Window window;
    RecordingDelegate delegate;
};

// The screen is 568 points high, so a keyboard starting at y = 568 lies just below it. Fully
// shown, a height of 216 puts its top at 568 - 216 = 352.
const host::Rect kOffScreen{{0, 568}, {320, 216}};
const host::Rect kOnScreen{{0, 352}, {320, 216}};

TEST_F(KeyboardTest, PortraitFramesBecomeDesignPointsAndPlaceTheCaret) {
    postKeyboard(TextInput::kKeyboardWillShowNotification, kOffScreen, kOnScreen);
    ASSERT_EQ(delegate.infos.size(), 1u);
    // Flipping measures the lower edge from the bottom of the screen. The end frame gives 568 -
    // (352 + 216) = 0, and the begin frame gives 568 - (568 + 216) = -216.
    EXPECT_EQ(describe(delegate.infos[0].end), describe(Rect(0, 0, 320, 216)));
    EXPECT_EQ(describe(delegate.infos[0].begin), describe(Rect(0, -216, 320, 216)));
    EXPECT_FLOAT_EQ(delegate.infos[0].duration, 0.25f);
    ASSERT_NE(eaglView().keyboardShowNotification(), nullptr);
    // The first notification stores itself and informs the delegate, but the keyboard counts as
    // shown only after the second.
    EXPECT_FALSE(eaglView().isKeyboardShown());

    postKeyboard(TextInput::kKeyboardDidShowNotification, kOffScreen, kOnScreen);
    EXPECT_TRUE(eaglView().isKeyboardShown());
    const host::Rect caret = eaglView().caretRectForPosition(nullptr);
    // The caret sits one small system font height above the keyboard's top edge, turned back to y
    // running down. With a 12-point font that is 568 - 228 = 340.
    EXPECT_EQ(caret.origin.y, 568 - (0 + 216 + host::smallSystemFontSize()));
    EXPECT_EQ(caret.size.width, 320);
    EXPECT_EQ(caret.size.height, 0);

    postKeyboard(TextInput::kKeyboardWillHideNotification, kOnScreen, kOffScreen);
    postKeyboard(TextInput::kKeyboardDidHideNotification, kOnScreen, kOffScreen);
    EXPECT_FALSE(eaglView().isKeyboardShown());
    // With the keyboard hidden there is no place for a caret, so the rectangle has no width.
    EXPECT_EQ(eaglView().caretRectForPosition(nullptr).size.width, 0);
    EXPECT_EQ(delegate.log, (Log{"will show (0,0,320,216)", "did show (0,0,320,216)",
                                 "will hide (0,-216,320,216)", "did hide (0,-216,320,216)"}));
}

TEST_F(KeyboardTest, ViewportBelowTheScreenShiftsTheBeginAndGrowsBothHeights) {
    // A 320 x 600 canvas covering 640 x 1136 pixels at scale 2 hangs 32 pixels below the screen.
    glView().setDesignResolutionSize(320, 600, fern::ResolutionPolicy::NO_BORDER);
    // The canvas is 600 * 2 = 1200 pixels high, 64 more than the screen, and half of that hangs
    // below.
    ASSERT_EQ(glView().getViewPortRect().origin.y, -32);
    postKeyboard(TextInput::kKeyboardWillShowNotification, kOffScreen, kOnScreen);
    ASSERT_EQ(delegate.infos.size(), 1u);
    // The 32 pixels are 16 design points at scale 2. The height becomes 216 + 16 = 232, the begin
    // moves from -216 to -232, and the end stays at 0.
    EXPECT_EQ(describe(delegate.infos[0].end), describe(Rect(0, 0, 320, 232)));
    EXPECT_EQ(describe(delegate.infos[0].begin), describe(Rect(0, -232, 320, 232)));
}

struct OrientationCase {
    const char* systemVersion;
    Orientation orientation;
    Rect expectedEnd;
    float expectedCaretY;
};

class KeyboardOrientationTest : public KeyboardTest, public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(KeyboardOrientationTest, FramesFollowTheInterfaceOrientation) {
    host::Device::setSystemVersion(GetParam().systemVersion);
    host::Application::shared().setStatusBarOrientation(GetParam().orientation);
    // The margins differ, 20 on the left and 320 - 310 = 10 on the right, so a mirrored frame can
    // be told from an unmirrored one.
    const host::Rect end{{20, 352}, {290, 216}};
    // A did-show notification is posted because the caret is only placed once the keyboard counts
    // as shown.
    postKeyboard(TextInput::kKeyboardDidShowNotification, end, end);
    ASSERT_EQ(delegate.infos.size(), 1u);
    EXPECT_EQ(describe(delegate.infos[0].end), describe(GetParam().expectedEnd));
    EXPECT_EQ(eaglView().caretRectForPosition(nullptr).origin.y, GetParam().expectedCaretY);
}

const float kFont = 12;
// From system version 8.0 the frame is converted as in portrait whatever the orientation. Before
// that, upside down mirrors x, 320 - (20 + 290) = 10, and keeps y. Landscape swaps the axes and
// the size, and LandscapeLeft also mirrors the new y to 10. An unknown orientation leaves the
// frame as it came, without even the portrait flip.
const OrientationCase kOrientationCases[] = {
    {"9.3", Orientation::LandscapeLeft, Rect(20, 0, 290, 216), 568 - (216 + kFont)},
    {"8.0", Orientation::LandscapeRight, Rect(20, 0, 290, 216), 568 - (216 + kFont)},
    {"7.1", Orientation::Portrait, Rect(20, 0, 290, 216), 568 - (216 + kFont)},
    {"7.1", Orientation::PortraitUpsideDown, Rect(10, 352, 290, 216), 568 - (352 + 216 + kFont)},
    // Landscape: the view's width and height swap, and so do the frame's.
    {"7.1", Orientation::LandscapeLeft, Rect(352, 10, 216, 290), 320 - (10 + 290 + kFont)},
    {"7.1", Orientation::LandscapeRight, Rect(352, 20, 216, 290), 320 - (20 + 290 + kFont)},
    {"7.1", static_cast<Orientation>(9), Rect(20, 352, 290, 216), 568 - (352 + 216 + kFont)},
};

INSTANTIATE_TEST_SUITE_P(Cases, KeyboardOrientationTest, ::testing::ValuesIn(kOrientationCases));

TEST_F(KeyboardTest, FirstResponderOnlyAfterBeingAskedUntilResigning) {
    EXPECT_FALSE(eaglView().canBecomeFirstResponder());
    // Asking for the keyboard is what allows the view to become first responder. Giving it up
    // withdraws that permission again.
    glView().setIMEKeyboardState(true);
    EXPECT_TRUE(eaglView().isFirstResponder());
    EXPECT_TRUE(eaglView().canBecomeFirstResponder());
    glView().setIMEKeyboardState(false);
    EXPECT_FALSE(eaglView().isFirstResponder());
    EXPECT_FALSE(eaglView().canBecomeFirstResponder());
}

TEST_F(KeyboardTest, ScriptedTypingReachesTheAttachedDelegate) {
    // Without attaching first, the typed text would be lost, as the second half of this test
    // shows.
    ASSERT_TRUE(delegate.attachWithIME());
    glView().setIMEKeyboardState(true);
    deliver(textEvent(SDL_TEXTINPUT, "hi"));
    // Composition text that is still being edited must not reach the delegate. Only the committed
    // text after it does, here three bytes forming a single UTF-8 character.
    deliver(textEvent(SDL_TEXTEDITING, "ka"));
    deliver(textEvent(SDL_TEXTINPUT, "\xE3\x81\x8B"));
    deliver(backspace());
    glView().setIMEKeyboardState(false);
    EXPECT_EQ(delegate.log,
              (Log{"will show (0,0,320,216)", "did show (0,0,320,216)", "insert hi", "insert \xE3\x81\x8B",
                   "delete", "will hide (0,-216,320,216)", "did hide (0,-216,320,216)"}));

    delegate.log.clear();
    ASSERT_TRUE(delegate.detachWithIME());
    glView().setIMEKeyboardState(true);
    deliver(textEvent(SDL_TEXTINPUT, "lost"));
    deliver(backspace());
    glView().setIMEKeyboardState(false);
    EXPECT_EQ(delegate.log, (Log{"will show (0,0,320,216)", "did show (0,0,320,216)",
                                 "will hide (0,-216,320,216)", "did hide (0,-216,320,216)"}))
        << "a detached delegate hears of the keyboard only";
}

TEST_F(KeyboardTest, MarkedTextIsCommittedByUnmarkAndDroppedByTyping) {
    ASSERT_TRUE(delegate.attachWithIME());
    // Marked text waits in the view until unmarkText inserts it, so this logs "insert ka". The
    // second unmark finds nothing left and logs nothing.
    eaglView().setMarkedText("ka", {0, 2});
    eaglView().unmarkText();
    eaglView().unmarkText();
    eaglView().setMarkedText("ki", {0, 2});
    // Typing discards the waiting "ki". The explicit length keeps the zero byte in the string, yet
    // the delegate gets only "a", the part before it.
    eaglView().insertText(std::string("a\0b", 3));
    eaglView().unmarkText();
    // Empty text produces no call to the delegate.
    eaglView().insertText("");
    eaglView().setMarkedText("ku", {0, 2});
    eaglView().deleteBackward();
    eaglView().unmarkText();
    eaglView().setMarkedText("ke", {0, 2});
    // The call is made for its side effect: asking this question also drops the marked text, so
    // the unmark after it does not insert "ke".
    eaglView().canBecomeFirstResponder();
    eaglView().unmarkText();
    EXPECT_EQ(delegate.log, (Log{"insert ka", "insert a", "delete"}));
    delegate.detachWithIME();
}

TEST_F(KeyboardTest, ViewShiftsAwayFromTheKeyboardAndBackHome) {
    const host::Rect home = eaglView().frame();
    eaglView().doAnimationWhenKeyboardMoveWithDuration(0.25f, 100);
    EXPECT_EQ(eaglView().frame().origin.y, home.origin.y - 100);
    // A negative distance does not push the view below its home position. It brings the view back
    // from the shift of 100.
    eaglView().doAnimationWhenKeyboardMoveWithDuration(0.25f, -5);
    EXPECT_EQ(eaglView().frame().origin.y, home.origin.y);

    // Before version 8 the frame does not turn with the interface, so in LandscapeLeft moving away
    // from the keyboard changes x instead of y.
    host::Device::setSystemVersion("7.0");
    host::Application::shared().setStatusBarOrientation(Orientation::LandscapeLeft);
    eaglView().doAnimationWhenKeyboardMoveWithDuration(0.25f, 30);
    EXPECT_EQ(eaglView().frame().origin.x, home.origin.x - 30);
    host::Application::shared().setStatusBarOrientation(static_cast<Orientation>(9));
    // With a known orientation a distance of 0 would give the home position, so the remaining
    // shift of 30 proves the frame was not touched.
    eaglView().doAnimationWhenKeyboardMoveWithDuration(0.25f, 0);
    EXPECT_EQ(eaglView().frame().origin.x, home.origin.x - 30) << "an unknown orientation leaves the frame";
}

TEST_F(KeyboardTest, AnotherEditRepostsTheStoredWillShowOnce) {
    eaglView().doAnimationWhenAnotherEditBeClicked();
    EXPECT_TRUE(delegate.log.empty()) << "nothing stored, nothing posted";
    // Moving in and out of windows does not subscribe the view twice.
    eaglView().removeFromSuperview();
    window.addSubview(eaglView());
    // Added again without being removed first. A doubled subscription would show as extra lines in
    // the log.
    window.addSubview(eaglView());
    postKeyboard(TextInput::kKeyboardWillShowNotification, kOffScreen, kOnScreen);
    // The stored notification goes out once more, so the delegate hears the same frame a second
    // time.
    eaglView().doAnimationWhenAnotherEditBeClicked();
    EXPECT_EQ(delegate.log, (Log{"will show (0,0,320,216)", "will show (0,0,320,216)"}));
}

TEST_F(KeyboardTest, TouchWhileTheKeyboardIsUpEndsATextFieldsEditing) {
    host::View plain;
    TextField unknown("SomeOtherField");
    TextField field("FernCustomUITextField");
    // The two views that are not recognised as text fields come first, so the search has to pass
    // over them to reach the right one.
    eaglView().addSubview(plain);
    eaglView().addSubview(unknown);
    eaglView().addSubview(field);
    ASSERT_TRUE(field.becomeFirstResponder());
    // The keyboard was raised by the field rather than by the surface view, yet the view still
    // tracks it as shown.
    ASSERT_TRUE(eaglView().isKeyboardShown());
    eaglView().touchesBegan({{1, {10, 10}}});
    EXPECT_FALSE(field.isFirstResponder());
    EXPECT_FALSE(eaglView().isKeyboardShown());
    // Ends the touch begun above, so that it is not left down when the test finishes.
    eaglView().touchesEnded({{1, {10, 10}}});
}

}  // namespace
