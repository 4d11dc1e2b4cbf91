/*
 * Drives the iOS edit box controller as a user would and checks the host control, the stored text
 * and the order of callbacks. SDL events go through the shared application to the control being
 * edited, whose changes come back through the controller to an implementation object and, when
 * there is an edit box, its delegate. Both recorders write to one shared log, so an expected list
 * pins the sequence across the two. The fixture tests start from a fresh controller, and a
 * keyboard must be opened before typed text can land. The last two tests use a real GL surface,
 * because overlay position, insets and keyboard news depend on it.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/Director.h"
#include "host/app/Application.h"
#include "host/app/NotificationCenter.h"
#include "host/app/RunLoop.h"
#include "host/input/TextInput.h"
#include "platform/ios/FernEAGLView.h"
#include "platform/ios/GLViewImpl.h"
#include "support/GLTestFixture.h"
#include "support/MainQueue.h"
#include "ui/EditBox.h"
#include "ui/EditBoxImplCommon.h"
#include "ui/ios/FernUIMultilineTextField.h"
#include "ui/ios/FernUISingleLineTextField.h"
#include "ui/ios/UIEditBoxImplIOS_objc.h"

namespace {

using fern::ui::EditBox;

// One character outside the basic plane: four UTF-8 bytes, but two units against the maximum
// length in the tests below.
const std::string kThumbsUp = "\xF0\x9F\x91\x8D";
// A plain e followed by a combining acute accent: two code points that show as one character, so a
// cut between them would change what the user sees.
const std::string kDecomposedE = "e\xCC\x81";

// One log for the delegate's and the implementation's calls, so their order shows.
using CallLog = std::vector<std::string>;

// Holds the log by reference, so the log must outlive it.
class RecordingDelegate : public fern::ui::EditBoxDelegate {
public:
    explicit RecordingDelegate(CallLog& log) : _log(log) {}
    void editBoxEditingDidBegin(EditBox*) override { _log.push_back("began"); }
    void editBoxEditingDidEnd(EditBox*) override { _log.push_back("ended"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { _log.push_back("changed " + text); }
    void editBoxReturn(EditBox*) override { _log.push_back("return"); }

private:
    CallLog& _log;
};

// Replaces both hooks without calling the base, so nothing but the log reacts. A refresh entry
// carries the text the implementation holds at that moment, which shows what was stored by then.
class RecordingImpl : public fern::ui::EditBoxImplCommon {
public:
    RecordingImpl(EditBox* editBox, CallLog& log) : EditBoxImplCommon(editBox), _log(log) {}
    void refreshInactiveText() override { _log.push_back("refresh " + getText()); }
    void onEndEditing(const std::string& text) override { _log.push_back("onEnd " + text); }

private:
    CallLog& _log;
};

SDL_Event textEvent(const std::string& text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the buffer holds. The event was zeroed, so the last byte
    // stays a terminator even when the text is cut. The longest text typed here has 19 bytes.
    std::strncpy(event.text.text, text.c_str(), sizeof event.text.text - 1);
    return event;
}

SDL_Event keyEvent(SDL_Keycode key) {
    SDL_Event event{};
    // Only the type and key symbol are set; the zeroed rest means no modifier keys.
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    return event;
}

void type(const std::string& text) {
    // The handler runs before this returns, so a test can check the control and the log on the
    // next line.
    host::Application::shared().handleEvent(textEvent(text));
}

void press(SDL_Keycode key) {
    host::Application::shared().handleEvent(keyEvent(key));
}

// Member order matters: the log is built before the two recorders that refer to it, and the
// implementation before the controller that points to it.
class EditBoxTest : public ::testing::Test {
protected:
    EditBoxTest() : editBox(EditBox::create()), delegate(log), impl(editBox, log) {
        // Takes a reference of its own, which the destructor gives back, so the edit box lives
        // through the whole test.
        editBox->retain();
        editBox->setDelegate(&delegate);
        controller = std::make_unique<UIEditBoxImplIOS_objc>(host::Rect{{10, 20}, {200, 30}}, &impl);
    }
    ~EditBoxTest() override {
        // The controller goes first, while the implementation and the edit box it can reach still
        // exist. Left to member destruction, it would go after the edit box had been released.
        controller.reset();
        editBox->release();
    }

    // Asks the controller each time, because setting an input mode can replace the control and
    // leave an earlier reference stale.
    host::TextEditingView& control() { return *controller->textInput(); }
    // Null while the multi-line control is in place, which is how the mode test tells the two
    // kinds apart.
    host::TextField* field() { return dynamic_cast<host::TextField*>(controller->textInput()); }

    CallLog log;
    EditBox* editBox;
    RecordingDelegate delegate;
    RecordingImpl impl;
    std::unique_ptr<UIEditBoxImplIOS_objc> controller;
};

// Pins the defaults before any setter runs; the later tests build on them, above all on the
// control being multi-line at first.
TEST_F(EditBoxTest, ANewControllerHasAHiddenAllCapsMultiLineControl) {
    auto* multiline = dynamic_cast<FernUIMultilineTextField*>(controller->textInput());
    ASSERT_NE(multiline, nullptr);
    EXPECT_EQ(multiline->delegate(), controller.get());
    EXPECT_TRUE(multiline->isHidden());
    EXPECT_EQ(multiline->autocapitalizationType(), host::TextAutocapitalizationType::AllCharacters);
    EXPECT_EQ(multiline->textColor(), host::Color::white());
    EXPECT_EQ(multiline->font(), host::Font::systemFont(20));
    EXPECT_EQ(controller->getDefaultFontName(), host::Font::kSystemFontName);
    EXPECT_EQ(controller->text(), "");
    EXPECT_FALSE(controller->isEditState());
}

TEST_F(EditBoxTest, InputModesPickTheControlAndKeyboardAndSwapsCarryTheProperties) {
    controller->setText("typed");
    controller->setPlaceHolder("hint");
    controller->setTextColor({1, 0, 0, 1});
    controller->setFont(host::Font::named("Serif", 12));

    // Goes from the multi-line control to the single-line one. The switch back to ANY below then
    // shows that text, hint, colour and font survive two swaps.
    controller->setInputMode(EditBox::InputMode::EMAIL_ADDRESS);
    ASSERT_NE(dynamic_cast<FernUISingleLineTextField*>(controller->textInput()), nullptr);
    EXPECT_EQ(control().keyboardType(), host::KeyboardType::EmailAddress);
    EXPECT_EQ(field()->placeholder(), "hint");
    EXPECT_EQ(field()->contentVerticalAlignment(), host::ContentVerticalAlignment::Center);
    EXPECT_EQ(field()->borderStyle(), host::TextBorderStyle::None);

    controller->setInputMode(EditBox::InputMode::ANY);
    auto* multiline = dynamic_cast<FernUIMultilineTextField*>(controller->textInput());
    ASSERT_NE(multiline, nullptr);
    EXPECT_EQ(multiline->text(), "typed");
    EXPECT_EQ(multiline->placeholder(), "hint");
    EXPECT_EQ(multiline->textColor(), (host::Color{1, 0, 0, 1}));
    EXPECT_EQ(controller->getDefaultFontName(), "Serif");
    EXPECT_EQ(multiline->keyboardType(), host::KeyboardType::Default);

    struct Case {
        int mode;
        host::KeyboardType keyboard;
    };
    // Modes are plain numbers cast to the enum, so the table can try 9 as well as 6; both are
    // expected to give a single-line control with the default keyboard.
    const Case cases[] = {{2, host::KeyboardType::DecimalPad}, {3, host::KeyboardType::PhonePad},
                          {4, host::KeyboardType::URL},        {5, host::KeyboardType::DecimalPad},
                          {6, host::KeyboardType::Default},    {9, host::KeyboardType::Default}};
    for (const Case& c : cases) {
        controller->setInputMode(static_cast<EditBox::InputMode>(c.mode));
        EXPECT_NE(field(), nullptr) << c.mode;
        EXPECT_EQ(control().keyboardType(), c.keyboard) << c.mode;
        EXPECT_EQ(control().text(), "typed");
    }
}

TEST_F(EditBoxTest, FlagsAccumulateOnAControlButASwapReappliesOnlyTheLast) {
    controller->setInputFlag(EditBox::InputFlag::PASSWORD);
    controller->setInputFlag(EditBox::InputFlag::SENSITIVE);
    // Both flags act on the same control: PASSWORD made it secure and SENSITIVE turned correction
    // off. The controller itself remembers just the later one.
    EXPECT_TRUE(control().isSecureTextEntry());
    EXPECT_EQ(control().autocorrectionType(), host::TextAutocorrectionType::No);
    EXPECT_EQ(controller->dataInputMode(), EditBox::InputFlag::SENSITIVE);

    // The swap brings a new control, which gets the remembered SENSITIVE alone. Secure entry is
    // therefore off, and capitalization is by sentences instead of the all-caps a new controller
    // starts with.
    controller->setInputMode(EditBox::InputMode::SINGLE_LINE);
    EXPECT_FALSE(control().isSecureTextEntry());
    EXPECT_EQ(control().autocorrectionType(), host::TextAutocorrectionType::No);
    EXPECT_EQ(control().autocapitalizationType(), host::TextAutocapitalizationType::Sentences);

    controller->setInputFlag(EditBox::InputFlag::INITIAL_CAPS_WORD);
    EXPECT_EQ(control().autocapitalizationType(), host::TextAutocapitalizationType::Words);
}

TEST_F(EditBoxTest, ReturnTypesMapToTheReturnKeys) {
    // The last pair, 7, covers the fallback to the default key.
    const std::pair<int, host::ReturnKeyType> cases[] = {
        {0, host::ReturnKeyType::Default}, {1, host::ReturnKeyType::Done}, {2, host::ReturnKeyType::Send},
        {3, host::ReturnKeyType::Search},  {4, host::ReturnKeyType::Go},   {7, host::ReturnKeyType::Default}};
    for (const auto& [type, key] : cases) {
        controller->setReturnType(static_cast<EditBox::KeyboardReturnType>(type));
        EXPECT_EQ(control().returnKeyType(), key) << type;
    }
    // The return type is set on the multi-line control and must reappear on the single-line one
    // that replaces it.
    controller->setReturnType(EditBox::KeyboardReturnType::GO);
    controller->setInputMode(EditBox::InputMode::URL);
    EXPECT_EQ(control().returnKeyType(), host::ReturnKeyType::Go);
}

TEST_F(EditBoxTest, TypingDeletingAndReturnReachTheDelegateInOrder) {
    editBox->registerScriptEditBoxHandler(7);
    controller->setInputMode(EditBox::InputMode::SINGLE_LINE);
    controller->setVisible(true);
    controller->openKeyboard();
    EXPECT_TRUE(control().isFirstResponder());
    EXPECT_TRUE(controller->isEditState());

    type("ab");
    type("c");
    press(SDLK_BACKSPACE);
    // On a single-line control Return ends editing and adds no character, so the stored text stays
    // "ab".
    press(SDLK_RETURN);

    EXPECT_FALSE(control().isFirstResponder());
    EXPECT_FALSE(controller->isEditState());
    EXPECT_EQ(controller->text(), "ab");
    EXPECT_EQ(impl.getText(), "ab");
    // One "changed" entry for each edit: "ab", then "abc", then "ab" after the backspace. Return
    // yields the last four entries, with the refresh ahead of the delegate's "ended" and the
    // implementation's onEnd last of all.
    EXPECT_EQ(log, (CallLog{"began", "changed ab", "changed abc", "changed ab", "refresh ab", "ended",
                            "return", "onEnd ab"}));
    // Editing is already over, so closing just takes the control off its parent; the log stays at
    // 8 entries.
    controller->closeKeyboard();
    EXPECT_EQ(control().superview(), nullptr);
    EXPECT_EQ(log.size(), 8u);
}

TEST_F(EditBoxTest, TheMultiLineEndRefreshesBeforeTheTextIsStored) {
    controller->openKeyboard();
    type("x");
    // In the multi-line control Return is ordinary input: it adds a newline and editing goes on
    // until the control resigns. The end then logs two refreshes, where the single-line control
    // logs one.
    press(SDLK_RETURN);
    EXPECT_EQ(controller->text(), "x\n");
    control().resignFirstResponder();
    EXPECT_EQ(log, (CallLog{"began", "changed x", "changed x\n", "refresh x\n", "refresh x\n", "ended",
                            "return", "onEnd x\n"}));
}

TEST_F(EditBoxTest, TheMaximumLengthRefusesWholeEdits) {
    impl.setMaxLength(5);
    controller->setInputMode(EditBox::InputMode::SINGLE_LINE);
    controller->openKeyboard();
    type("abc");
    // 3 + 3 units would make 6, over the limit of 5, so the whole insertion is refused and not
    // shortened to "de".
    type("def");
    EXPECT_EQ(controller->text(), "abc");
    // Replaces the one unit at index 2: 3 - 1 + 2 = 4 units, which fits. The thumbs-up then needs
    // two more, 6 in all, and is refused; after a backspace 3 + 2 = 5 just fits.
    field()->replace({2, 1}, "xy");
    EXPECT_EQ(controller->text(), "abxy");
    type(kThumbsUp);
    EXPECT_EQ(controller->text(), "abxy");
    press(SDLK_BACKSPACE);
    type(kThumbsUp);
    EXPECT_EQ(controller->text(), "abx" + kThumbsUp);
    // The text has 5 units and the range ends at 4 + 2 = 6, past its end, so the change is refused
    // even though it inserts nothing.
    EXPECT_FALSE(controller->textFieldShouldChangeCharactersInRange(*field(), {4, 2}, ""));

    // A negative limit means none, while 0 below is a real limit that refuses typed input.
    impl.setMaxLength(-1);
    type("long text, no limit");
    EXPECT_EQ(controller->text(), "abx" + kThumbsUp + "long text, no limit");
    impl.setMaxLength(0);
    const std::string before = controller->text();
    type("z");
    EXPECT_EQ(controller->text(), before);
    // A committed composition skips the change test, so the limit is applied afterwards by
    // cutting. With a limit of 0 nothing remains, earlier text included, and the delegate hears of
    // the empty result.
    control().commitComposition("z");
    EXPECT_EQ(log.back(), "changed ");
    EXPECT_EQ(controller->text(), "");
}

TEST_F(EditBoxTest, AnOverlongChangeIsCutWithoutSplittingACharacter) {
    struct Case {
        std::string committed;
        std::string kept;
    };
    // The limit is 5 and "abcd" is there; the commit bypasses the change test.
    const Case cases[] = {
        {"efg", "abcde"},
        {kThumbsUp + "x", "abcd"},
        {kDecomposedE + "x", "abcd"},
        {"e" + kThumbsUp, "abcde"},
    };
    impl.setMaxLength(5);
    for (const Case& c : cases) {
        controller->setText("abcd");
        // Drops whatever setting the text logged, so the single entry expected below comes from
        // the commit and already carries the cut text.
        log.clear();
        control().commitComposition(c.committed);
        EXPECT_EQ(controller->text(), c.kept) << c.committed;
        EXPECT_EQ(log, CallLog{"changed " + c.kept}) << c.committed;
    }
}

TEST_F(EditBoxTest, WithoutAnEditBoxOnlyTheTextAndInactiveTextFollow) {
    CallLog bare;
    // A null edit box is allowed: the implementation still stores the text and refreshes, but no
    // delegate call and no onEndEditing follows.
    RecordingImpl orphan(nullptr, bare);
    UIEditBoxImplIOS_objc orphanController({{0, 0}, {100, 30}}, &orphan);
    orphanController.openKeyboard();
    type("q");
    orphanController.textInput()->resignFirstResponder();
    EXPECT_EQ(orphan.getText(), "q");
    EXPECT_EQ(bare, (CallLog{"refresh q", "refresh q"}));
}

TEST_F(EditBoxTest, ThePlaceholderLabelFadesWithTheText) {
    auto& multiline = dynamic_cast<FernUIMultilineTextField&>(control());
    controller->setPlaceHolder("Your name");
    host::Label& label = multiline.placeHolderLabel();
    EXPECT_EQ(label.text(), "Your name");
    EXPECT_EQ(label.textColor(), host::Color::lightGray());
    EXPECT_EQ(label.frame().origin.x, 8);
    EXPECT_GT(label.frame().size.height, 0);
    // Setting the hint does not reveal the label; the first drawRect does, as the text is empty.
    // From then on each text change, typed or set, switches it.
    EXPECT_EQ(label.alpha(), 0);

    multiline.drawRect(multiline.bounds());
    EXPECT_EQ(label.alpha(), 1);
    controller->openKeyboard();
    type("J");
    EXPECT_EQ(label.alpha(), 0);
    controller->setText("");
    EXPECT_EQ(label.alpha(), 1);

    auto other = std::make_unique<host::View>();
    multiline.addSubview(*other);
    multiline.sendSubviewToBack(*other);
    EXPECT_EQ(multiline.subviews().front(), other.get());
    // Layout sends the label to the back again, behind a view that had been put there, so it stays
    // beneath the other subviews.
    multiline.layoutSubviews();
    EXPECT_EQ(multiline.subviews().front(), &label);
}

TEST_F(EditBoxTest, FrameOperationsMoveAndSizeTheControl) {
    controller->setPosition({40, 50});
    controller->setContentSize({120, 44});
    EXPECT_EQ(control().frame().origin.x, 40);
    EXPECT_EQ(control().frame().origin.y, 50);
    EXPECT_EQ(control().frame().size, (host::Size{120, 44}));
    controller->setVisible(true);
    EXPECT_FALSE(control().isHidden());
    controller->setVisible(false);
    EXPECT_TRUE(control().isHidden());
}

// The controls over the real GL surface view.
class EditBoxOnSurfaceTest : public GLTestFixture {};

TEST_F(EditBoxOnSurfaceTest, TheControlLiesOverTheSurfaceAndKeepsFiveDesignPointsFromItsEdges) {
    CallLog log;
    RecordingImpl impl(nullptr, log);
    UIEditBoxImplIOS_objc controller({{0, 0}, {100, 40}}, &impl);
    controller.setInputMode(EditBox::InputMode::SINGLE_LINE);
    controller.openKeyboard();
    EXPECT_EQ(controller.textInput()->superview(), &eaglView());
    controller.closeKeyboard();
    EXPECT_EQ(controller.textInput()->superview(), nullptr);

    // Five design points times the view scale give pixels, and dividing by the content scale gives
    // view points. With a scale of 2 and a factor of 2, for example, the inset is 5 and the height
    // 40 - 10 = 30.
    const double inset = 5 * glView().getScaleX() / glView().getContentScaleFactor();
    const host::Rect rect = dynamic_cast<FernUISingleLineTextField*>(controller.textInput())
                                ->textRectForBounds({{0, 0}, {100, 40}});
    EXPECT_DOUBLE_EQ(rect.origin.x, inset);
    EXPECT_DOUBLE_EQ(rect.size.height, 40 - 2 * inset);
}

TEST_F(EditBoxOnSurfaceTest, BeginningWhileTheKeyboardIsUpPostsTheKeyboardNewsAgain) {
    const host::Rect frame{{0, 300}, {320, 216}};
    // The same frame serves as begin and end, so the keyboard counts as shown without having
    // moved.
    eaglView().onUIKeyboardNotification({host::TextInput::kKeyboardWillShowNotification,
                                         nullptr,
                                         {{host::TextInput::kKeyboardFrameBeginUserInfoKey, frame},
                                          {host::TextInput::kKeyboardFrameEndUserInfoKey, frame},
                                          {host::TextInput::kKeyboardAnimationDurationUserInfoKey, 0.25}}});
    eaglView().onUIKeyboardNotification({host::TextInput::kKeyboardDidShowNotification,
                                         nullptr,
                                         {{host::TextInput::kKeyboardFrameBeginUserInfoKey, frame},
                                          {host::TextInput::kKeyboardFrameEndUserInfoKey, frame},
                                          {host::TextInput::kKeyboardAnimationDurationUserInfoKey, 0.25}}});
    ASSERT_TRUE(eaglView().isKeyboardShown());
    int reposted = 0;
    // Registered after the two notifications above, so those are not counted. The counter's
    // address is the observer's key, and the observer must be removed before the counter goes out
    // of scope.
    host::NotificationCenter::defaultCenter().addObserver(&reposted,
                                                          host::TextInput::kKeyboardWillShowNotification,
                                                          [&](const host::Notification&) { ++reposted; });

    CallLog log;
    RecordingImpl impl(nullptr, log);
    UIEditBoxImplIOS_objc controller({{0, 0}, {100, 40}}, &impl);
    controller.textViewShouldBeginEditing(dynamic_cast<host::TextView&>(*controller.textInput()));
    // Still 0 right after the call: the news is posted later from the main queue, so the queue has
    // to run before the count can rise.
    EXPECT_EQ(reposted, 0);
    fern_test::runMainQueueUntil([&] { return reposted > 0; }, 1.0);
    host::NotificationCenter::defaultCenter().removeObserver(&reposted);
    EXPECT_EQ(reposted, 1);
}

}  // namespace
