/*
 * Connects the editing steps of TextEditingView to a delegate and to registered actions. The
 * delegate is asked before an edit or focus change, and without one the answer is yes; after an
 * edit the matching actions run.
 */
#include "host/views/TextField.h"

#include <algorithm>

namespace host {

void TextField::addTarget(const void* target, Action action, std::uint32_t events) {
    _targets.push_back({target, std::move(action), events});
}

void TextField::removeTarget(const void* target) {
    _targets.erase(std::remove_if(_targets.begin(), _targets.end(),
                                  [target](const Target& entry) { return entry.target == target; }),
                   _targets.end());
}

void TextField::sendActionsForControlEvents(std::uint32_t events) {
    // A copy: an action may change the registrations.
    const std::vector<Target> targets = _targets;
    // An action removed during this loop still runs in it, and one added waits for the next event.
    for (const Target& entry : targets) {
        // Events are bit masks, so one shared bit is enough: an entry for 0x20001 runs on 0x20000.
        if ((entry.events & events) != 0 && entry.action) entry.action(*this);
    }
}

bool TextField::isKindOfClassNamed(const std::string& className) const {
    return className == "UITextField" || className == "UIControl" || className == "UIView";
}

bool TextField::shouldBeginEditing() {
    return !_delegate || _delegate->textFieldShouldBeginEditing(*this);
}

bool TextField::shouldEndEditing() {
    return !_delegate || _delegate->textFieldShouldEndEditing(*this);
}

bool TextField::shouldChangeText(Range range, const std::string& replacement) {
    return !_delegate || _delegate->textFieldShouldChangeCharactersInRange(*this, range, replacement);
}

void TextField::didChangeText() {
    sendActionsForControlEvents(kControlEventEditingChanged);
}

void TextField::returnKeyPressed() {
    // The answer is not used; without a delegate the key does nothing.
    if (_delegate) _delegate->textFieldShouldReturn(*this);
}

}  // namespace host
