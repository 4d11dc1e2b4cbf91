#include "host/views/TextField.h"

#include <algorithm>

namespace host {

void TextField::addTarget(const void* target, Action action, std::uint32_t events) {
    targets_.push_back({target, std::move(action), events});
}

void TextField::removeTarget(const void* target) {
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                  [target](const Target& entry) { return entry.target == target; }),
                   targets_.end());
}

void TextField::sendActionsForControlEvents(std::uint32_t events) {
    // A copy: an action may change the registrations.
    const std::vector<Target> targets = targets_;
    for (const Target& entry : targets) {
        if ((entry.events & events) != 0 && entry.action) entry.action(*this);
    }
}

bool TextField::isKindOfClassNamed(const std::string& className) const {
    return className == "UITextField" || className == "UIControl" || className == "UIView";
}

bool TextField::shouldBeginEditing() {
    return !delegate_ || delegate_->textFieldShouldBeginEditing(*this);
}

bool TextField::shouldEndEditing() {
    return !delegate_ || delegate_->textFieldShouldEndEditing(*this);
}

bool TextField::shouldChangeText(Range range, const std::string& replacement) {
    return !delegate_ || delegate_->textFieldShouldChangeCharactersInRange(*this, range, replacement);
}

void TextField::didChangeText() {
    sendActionsForControlEvents(kControlEventEditingChanged);
}

void TextField::returnKeyPressed() {
    if (delegate_) delegate_->textFieldShouldReturn(*this);
}

}  // namespace host
