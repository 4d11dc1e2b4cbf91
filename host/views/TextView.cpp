#include "host/views/TextView.h"

namespace host {

bool TextView::isKindOfClassNamed(const std::string& className) const {
    return className == "UITextView" || className == "UIScrollView" || className == "UIView";
}

bool TextView::shouldBeginEditing() {
    return !delegate_ || delegate_->textViewShouldBeginEditing(*this);
}

bool TextView::shouldEndEditing() {
    return !delegate_ || delegate_->textViewShouldEndEditing(*this);
}

bool TextView::shouldChangeText(Range range, const std::string& replacement) {
    return !delegate_ || delegate_->textViewShouldChangeTextInRange(*this, range, replacement);
}

void TextView::didChangeText() {
    if (delegate_) delegate_->textViewDidChange(*this);
    NotificationCenter::defaultCenter().post(kTextDidChangeNotification, this);
}

void TextView::returnKeyPressed() {
    replace({utf16Length(text()), 0}, "\n");
}

}  // namespace host
