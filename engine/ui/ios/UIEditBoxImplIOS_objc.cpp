/*
 * Runs the native text control behind an edit box. Calls from the edit box go down to whichever
 * control is installed, and delegate callbacks come back up through beginEditing, endEditing and
 * limitAndReportChange. Changing the input mode may swap the control, and setTextInput is the one
 * place where that happens, so state that must survive a swap is either copied there or stored in
 * a member and applied again. Length is limited twice: allowsChange refuses an edit beforehand,
 * and limitAndReportChange trims the text afterwards.
 */
#include "ui/ios/UIEditBoxImplIOS_objc.h"

#include "base/Director.h"
#include "host/app/RunLoop.h"
#include "platform/GLView.h"
#include "platform/ios/FernEAGLView.h"
#include "ui/EditBoxImplCommon.h"
#include "ui/ios/FernUIMultilineTextField.h"
#include "ui/ios/FernUISingleLineTextField.h"

namespace {

using fern::ui::EditBox;

// Null while the director has no GL view, and callers then skip their work on it. The cast is
// unchecked, so the stored view must be a FernEAGLView.
FernEAGLView* directorEAGLView() {
    fern::GLView* glView = fern::Director::getInstance()->getOpenGLView();
    return glView ? static_cast<FernEAGLView*>(glView->getEAGLView()) : nullptr;
}

// NUMERIC shares the decimal pad with DECIMAL, and modes not listed, ANY among them, get the
// default keyboard.
host::KeyboardType keyboardTypeForMode(EditBox::InputMode mode) {
    switch (mode) {
        case EditBox::InputMode::EMAIL_ADDRESS:
            return host::KeyboardType::EmailAddress;
        case EditBox::InputMode::NUMERIC:
        case EditBox::InputMode::DECIMAL:
            return host::KeyboardType::DecimalPad;
        case EditBox::InputMode::PHONE_NUMBER:
            return host::KeyboardType::PhonePad;
        case EditBox::InputMode::URL:
            return host::KeyboardType::URL;
        default:
            return host::KeyboardType::Default;
    }
}

host::ReturnKeyType returnKeyForType(EditBox::KeyboardReturnType type) {
    switch (type) {
        case EditBox::KeyboardReturnType::DONE:
            return host::ReturnKeyType::Done;
        case EditBox::KeyboardReturnType::SEND:
            return host::ReturnKeyType::Send;
        case EditBox::KeyboardReturnType::SEARCH:
            return host::ReturnKeyType::Search;
        case EditBox::KeyboardReturnType::GO:
            return host::ReturnKeyType::Go;
        default:
            return host::ReturnKeyType::Default;
    }
}

}  // namespace

UIEditBoxImplIOS_objc::UIEditBoxImplIOS_objc(const host::Rect& frame, fern::ui::EditBoxImplCommon* editBox)
    : _editBox(editBox), _frameRect(frame), _self(std::make_shared<UIEditBoxImplIOS_objc*>(this)) {
    // Needs _frameRect, which the initialiser list has already set. From here on a control is
    // installed, which the forwarding methods below rely on.
    createMultiLineTextField();
}

UIEditBoxImplIOS_objc::~UIEditBoxImplIOS_objc() {
    // The last control resigns on its way out; a controller going away reports nothing more.
    _editBox = nullptr;
    // With _editBox already null, an end-of-editing callback set off by the resignation reports
    // nothing. _self is released after this body, and deferred calls then find the controller
    // gone.
    setTextInput(nullptr);
}

// A cross-cast: the host view type and FernUITextInput are unrelated bases of the concrete
// controls. Gives null when no control is installed, and the setters below dereference the result
// unchecked, so they must not be called after setTextInput(nullptr).
FernUITextInput* UIEditBoxImplIOS_objc::input() const {
    return dynamic_cast<FernUITextInput*>(_textInput.get());
}

void UIEditBoxImplIOS_objc::setTextInput(std::unique_ptr<host::TextEditingView> textInput) {
    auto* incoming = dynamic_cast<FernUITextInput*>(textInput.get());
    // A control that does not implement FernUITextInput is discarded and the current one stays in
    // place.
    if (textInput && !incoming) return;
    if (incoming) {
        textInput->setBackgroundColor(host::Color::clear());
        // A new control starts hidden and outside the view tree; setVisible and openKeyboard bring
        // it on screen.
        textInput->setHidden(true);
        textInput->setReturnKeyType(host::ReturnKeyType::Default);
        incoming->fnui_setDelegate(this);

        // Still the outgoing control, since _textInput is replaced further down. It is null for
        // the first control, which then gets white text, empty strings and the system font.
        FernUITextInput* current = input();
        const std::optional<host::Color> color = current ? current->fnui_textColor() : std::nullopt;
        incoming->fnui_setTextColor(color ? *color : host::Color::white());
        incoming->fnui_setText(current ? current->fnui_text() : std::string());
        incoming->fnui_setPlaceholder(current ? current->fnui_placeholder() : std::string());
        const std::optional<host::Font> font = current ? current->fnui_font() : std::nullopt;
        // The fallback size is two thirds of the frame height, so a frame 30 high gives a 20 point
        // font.
        incoming->fnui_setFont(font ? *font : host::Font::systemFont(_frameRect.size.height * 2 / 3));
    }
    if (_textInput) {
        // Resigned while still installed, so that an end-of-editing callback reads the final text
        // from the old control rather than the new one.
        _textInput->resignFirstResponder();
        _textInput->removeFromSuperview();
    }
    _textInput = std::move(textInput);
    if (!_textInput) return;
    // Both setters write to _textInput, so they have to follow the move; the return type replaces
    // the Default set above.
    setInputFlag(_dataInputMode);
    setReturnType(_keyboardReturnType);
}

void UIEditBoxImplIOS_objc::createSingleLineTextField() {
    auto textField = std::make_unique<FernUISingleLineTextField>(_frameRect);
    textField->setContentVerticalAlignment(host::ContentVerticalAlignment::Center);
    textField->setBorderStyle(host::TextBorderStyle::None);
    // The field lives no longer than the controller that owns it.
    textField->addTarget(
        this, [this](host::TextField& sender) { textChanged(sender); }, host::kControlEventEditingChanged);
    setTextInput(std::move(textField));
}

void UIEditBoxImplIOS_objc::createMultiLineTextField() {
    setTextInput(std::make_unique<FernUIMultilineTextField>(_frameRect));
}

// ANY calls for the multi-line control and the other modes for the single-line one. A control of
// the right kind is kept, so switching from EMAIL_ADDRESS to URL only changes the keyboard.
void UIEditBoxImplIOS_objc::setInputMode(EditBox::InputMode inputMode) {
    const bool singleLine = inputMode != EditBox::InputMode::ANY;
    if (singleLine && !dynamic_cast<host::TextField*>(_textInput.get())) createSingleLineTextField();
    if (!singleLine && !dynamic_cast<host::TextView*>(_textInput.get())) createMultiLineTextField();
    // Comes after a possible swap, because setTextInput does not carry the keyboard type over.
    setKeyboardType(keyboardTypeForMode(inputMode));
}

void UIEditBoxImplIOS_objc::setInputFlag(EditBox::InputFlag flag) {
    // Remembered so that setTextInput can apply it to the next control.
    _dataInputMode = flag;
    switch (flag) {
        case EditBox::InputFlag::PASSWORD:
            input()->fnui_setSecureTextEntry(true);
            break;
        case EditBox::InputFlag::SENSITIVE:
            _textInput->setAutocorrectionType(host::TextAutocorrectionType::No);
            break;
        case EditBox::InputFlag::INITIAL_CAPS_WORD:
            _textInput->setAutocapitalizationType(host::TextAutocapitalizationType::Words);
            break;
        case EditBox::InputFlag::INITIAL_CAPS_SENTENCE:
            _textInput->setAutocapitalizationType(host::TextAutocapitalizationType::Sentences);
            break;
        case EditBox::InputFlag::INITIAL_CAPS_ALL_CHARACTERS:
            _textInput->setAutocapitalizationType(host::TextAutocapitalizationType::AllCharacters);
            break;
        default:
            break;
    }
}

void UIEditBoxImplIOS_objc::setReturnType(EditBox::KeyboardReturnType returnType) {
    _keyboardReturnType = returnType;
    _textInput->setReturnKeyType(returnKeyForType(returnType));
}

void UIEditBoxImplIOS_objc::setKeyboardType(host::KeyboardType type) {
    _textInput->setKeyboardType(type);
}

void UIEditBoxImplIOS_objc::setText(const std::string& text) {
    input()->fnui_setText(text);
}

void UIEditBoxImplIOS_objc::setPlaceHolder(const std::string& text) {
    input()->fnui_setPlaceholder(text);
}

void UIEditBoxImplIOS_objc::setFont(const host::Font& font) {
    input()->fnui_setFont(font);
}

void UIEditBoxImplIOS_objc::setTextColor(const host::Color& color) {
    input()->fnui_setTextColor(color);
}

std::string UIEditBoxImplIOS_objc::text() const {
    return input()->fnui_text();
}

std::string UIEditBoxImplIOS_objc::getDefaultFontName() const {
    const std::optional<host::Font> font = input()->fnui_font();
    // An empty name means that the control has no font.
    return font ? font->name : std::string();
}

void UIEditBoxImplIOS_objc::setVisible(bool visible) {
    _textInput->setHidden(!visible);
}

void UIEditBoxImplIOS_objc::setPosition(host::Point position) {
    host::Rect frame = _textInput->frame();
    frame.origin = position;
    _textInput->setFrame(frame);
}

void UIEditBoxImplIOS_objc::setContentSize(host::Size size) {
    host::Rect frame = _textInput->frame();
    frame.size = size;
    _textInput->setFrame(frame);
}

void UIEditBoxImplIOS_objc::openKeyboard() {
    // Attached first, because a view has to be in a window's hierarchy to become first responder.
    // Without a GL view the control is not attached, yet is still asked to take the keyboard.
    if (FernEAGLView* eaglView = directorEAGLView()) eaglView->addSubview(*_textInput);
    _textInput->becomeFirstResponder();
}

void UIEditBoxImplIOS_objc::closeKeyboard() {
    _textInput->resignFirstResponder();
    _textInput->removeFromSuperview();
}

void UIEditBoxImplIOS_objc::doAnimationWhenKeyboardMoveWithDuration(float duration, float distance) {
    if (FernEAGLView* eaglView = directorEAGLView()) {
        eaglView->doAnimationWhenKeyboardMoveWithDuration(duration, distance);
    }
}

void UIEditBoxImplIOS_objc::animationSelector() {
    if (FernEAGLView* eaglView = directorEAGLView()) eaglView->doAnimationWhenAnotherEditBeClicked();
}

// ---- editing

void UIEditBoxImplIOS_objc::beginEditing() {
    _editState = true;
    FernEAGLView* eaglView = directorEAGLView();
    // A keyboard that is already up means editing has moved here from another control, so the GL
    // view is told about the switch.
    if (eaglView && eaglView->isKeyboardShown()) {
        // On the next pass, when the view can post its stored keyboard news again.
        std::weak_ptr<UIEditBoxImplIOS_objc*> self = _self;
        // The queued call may run after this controller is destroyed, so it holds a weak handle
        // instead of this. The destructor drops the one lasting strong reference, and lock() then
        // fails.
        host::dispatchMain([self] {
            if (auto controller = self.lock()) (*controller)->animationSelector();
        });
    }
    if (_editBox) _editBox->editBoxEditingDidBegin();
}

void UIEditBoxImplIOS_objc::endEditing() {
    _editState = false;
    // The text is read from the control at this moment, so the control must still be installed.
    if (_editBox) _editBox->editBoxEditingDidEnd(text());
}

bool UIEditBoxImplIOS_objc::textFieldShouldBeginEditing(host::TextField&) {
    beginEditing();
    return true;
}

bool UIEditBoxImplIOS_objc::textViewShouldBeginEditing(host::TextView&) {
    beginEditing();
    return true;
}

bool UIEditBoxImplIOS_objc::textFieldShouldEndEditing(host::TextField&) {
    endEditing();
    return true;
}

bool UIEditBoxImplIOS_objc::textViewShouldEndEditing(host::TextView&) {
    // Unlike the single-line path, this one has the edit box refresh its inactive text before the
    // end of editing is reported.
    if (_editBox) _editBox->refreshInactiveText();
    endEditing();
    return true;
}

bool UIEditBoxImplIOS_objc::textFieldShouldReturn(host::TextField& sender) {
    if (&sender == _textInput.get()) sender.resignFirstResponder();
    // A single line takes no line break.
    return false;
}

bool UIEditBoxImplIOS_objc::allowsChange(const std::string& current, host::Range range,
                                         const std::string& replacement) const {
    // A negative limit means unlimited, and so does having no edit box.
    const int maxLength = _editBox ? _editBox->getMaxLength() : -1;
    if (maxLength < 0) return true;
    const std::size_t length = host::utf16Length(current);
    // Also keeps the unsigned subtraction below from wrapping, since a range that ends within the
    // text cannot be longer than it.
    if (range.end() > length) return false;
    // Lengths count UTF-16 units, so an emoji outside the basic plane takes two. With a limit of 5
    // and "hello", replacing two units with "ab" gives 5 - 2 + 2 = 5 and passes, while "abc" gives
    // 6 and is refused.
    return length - range.length + host::utf16Length(replacement) <= static_cast<std::size_t>(maxLength);
}

bool UIEditBoxImplIOS_objc::textFieldShouldChangeCharactersInRange(host::TextField& textField,
                                                                   host::Range range,
                                                                   const std::string& replacement) {
    return allowsChange(textField.text(), range, replacement);
}

bool UIEditBoxImplIOS_objc::textViewShouldChangeTextInRange(host::TextView& textView, host::Range range,
                                                            const std::string& replacement) {
    return allowsChange(textView.text(), range, replacement);
}

// Handles text that is already in the control, so it trims to the limit where allowsChange would
// refuse.
void UIEditBoxImplIOS_objc::limitAndReportChange() {
    if (!_editBox) return;
    const int maxLength = _editBox->getMaxLength();
    if (maxLength >= 0) {
        std::u16string units = host::toUtf16(text());
        const auto limit = static_cast<std::size_t>(maxLength);
        if (units.size() > limit) {
            // Cut before the character the limit falls in, so no character is left in pieces.
            units.resize(host::rangeOfComposedCharacterSequenceAtIndex(units, limit).location);
            input()->fnui_setText(host::toUtf8(units));
        }
    }
    // The text is read again after the cut, so the edit box receives the trimmed version.
    _editBox->editBoxEditingChanged(text());
}

void UIEditBoxImplIOS_objc::textChanged(host::TextField&) {
    limitAndReportChange();
}

void UIEditBoxImplIOS_objc::textViewDidChange(host::TextView&) {
    limitAndReportChange();
}
