/*
 * Passes a text view's editing questions on to its delegate, taking yes as the answer when none is
 * set.
 */
#include "host/views/TextView.h"

namespace host {

bool TextView::isKindOfClassNamed(const std::string& className) const {
    return className == "UITextView" || className == "UIScrollView" || className == "UIView";
}

bool TextView::shouldBeginEditing() {
    return !_delegate || _delegate->textViewShouldBeginEditing(*this);
}

bool TextView::shouldEndEditing() {
    return !_delegate || _delegate->textViewShouldEndEditing(*this);
}

bool TextView::shouldChangeText(Range range, const std::string& replacement) {
    return !_delegate || _delegate->textViewShouldChangeTextInRange(*this, range, replacement);
}

void TextView::didChangeText() {
    if (_delegate) _delegate->textViewDidChange(*this);
    NotificationCenter::defaultCenter().post(kTextDidChangeNotification, this);
}

void TextView::returnKeyPressed() {
    // The range is empty and sits at the end of the text: for "ab" it is {2, 0}, so the break is
    // appended and no text is replaced.
    replace({utf16Length(text()), 0}, "\n");
}

}  // namespace host
