/*
 * Lays a grey hint label over a text view and drives its opacity from whether the text is empty.
 * User edits, which arrive through the notification centre, and setText both end in textChanged,
 * which fades the label, while drawRect shows it at once without a fade. The label is created
 * lazily, so textChanged, drawRect and layoutSubviews check hasPlaceholder before touching it.
 */
#include "ui/ios/FernUIMultilineTextField.h"

#include "ui/ios/UIEditBoxImplIOS_objc.h"

FernUIMultilineTextField::FernUIMultilineTextField(const host::Rect& frame) : host::TextView(frame) {
    // Registered without a sender filter, so other text views' edits also land in textChanged; it
    // reads this view's own text, so such a call just sets the same opacity again.
    host::NotificationCenter::defaultCenter().addObserver(
        this, kTextDidChangeNotification,
        [this](const host::Notification& notification) { textChanged(&notification); });
}

FernUIMultilineTextField::~FernUIMultilineTextField() {
    // The stored callback captures this, so it has to be dropped before the object goes away.
    host::NotificationCenter::defaultCenter().removeObserver(this);
}

host::Label& FernUIMultilineTextField::placeHolderLabel() {
    if (!_placeHolderLabel) {
        constexpr double kMargin = 8;
        _placeHolderLabel = std::make_unique<host::Label>(
            host::Rect{{kMargin, kMargin}, {bounds().size.width - 2 * kMargin, 0}});
        _placeHolderLabel->setLineBreakMode(host::LineBreakMode::WordWrapping);
        _placeHolderLabel->setNumberOfLines(0);
        if (font()) _placeHolderLabel->setFont(*font());
        _placeHolderLabel->setBackgroundColor(host::Color::clear());
        _placeHolderLabel->setTextColor(host::Color::lightGray());
        // Starts invisible; textChanged or drawRect raises the opacity once there is hint text and
        // no typed text.
        _placeHolderLabel->setAlpha(0);
        addSubview(*_placeHolderLabel);
    }
    return *_placeHolderLabel;
}

void FernUIMultilineTextField::setPlaceholder(const std::string& placeholder) {
    host::Label& label = placeHolderLabel();
    label.setText(placeholder);
    // The label is created with height 0 and gets its real height here, once its text is known.
    label.sizeToFit();
}

std::string FernUIMultilineTextField::placeholder() {
    return placeHolderLabel().text();
}

void FernUIMultilineTextField::setText(const std::string& text) {
    host::TextView::setText(text);
    textChanged(nullptr);
}

void FernUIMultilineTextField::textChanged(const host::Notification*) {
    if (!hasPlaceholder()) return;
    host::Label& label = *_placeHolderLabel;
    const double alpha = text().empty() ? 1 : 0;
    host::View::animateKeyframes(
        label, kPlaceholderFadeSeconds, 0, [&label, alpha] { label.setAlpha(alpha); }, nullptr);
}

void FernUIMultilineTextField::drawRect(const host::Rect& rect) {
    if (text().empty() && hasPlaceholder()) _placeHolderLabel->setAlpha(1);
    host::TextView::drawRect(rect);
}

void FernUIMultilineTextField::layoutSubviews() {
    host::TextView::layoutSubviews();
    // Done after the base layout, so the label ends up behind the view's other subviews.
    if (hasPlaceholder()) sendSubviewToBack(*_placeHolderLabel);
}

host::Rect FernUIMultilineTextField::textRectForBounds(const host::Rect& bounds) const {
    return FernUITextInputInsetRect(bounds);
}

host::Rect FernUIMultilineTextField::editingRectForBounds(const host::Rect& bounds) const {
    return textRectForBounds(bounds);
}

bool FernUIMultilineTextField::isKindOfClassNamed(const std::string& className) const {
    return className == "FernUIMultilineTextField" || host::TextView::isKindOfClassNamed(className);
}

void FernUIMultilineTextField::fnui_setDelegate(UIEditBoxImplIOS_objc* delegate) {
    setDelegate(delegate);
}
