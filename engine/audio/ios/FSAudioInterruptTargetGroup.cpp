/*
 * Passes mute and enabled changes on to a list of targets and remembers the last values for those
 * that join later. Since the setters stop when the value is unchanged, a target whose value was
 * altered directly keeps it until the group's own value changes.
 */
#include "audio/ios/FSAudioInterruptTargetGroup.h"

namespace fern {

void FSAudioInterruptTargetGroup::addAudioInterruptTarget(FSAudioInterruptProtocol* interruptibleTarget) {
    interruptibleTarget->setMute(mute_);
    interruptibleTarget->setEnabled(enabled_);
    children_.pushBack(interruptibleTarget);
}

void FSAudioInterruptTargetGroup::removeAudioInterruptTarget(FSAudioInterruptProtocol* interruptibleTarget) {
    const long index = children_.getIndex(interruptibleTarget);
    // A target that is not in the list gives a negative index and changes nothing.
    if (index >= 0) children_.erase(static_cast<size_t>(index));
}

void FSAudioInterruptTargetGroup::setMute(bool newMuteValue) {
    if (newMuteValue == mute_) return;
    mute_ = newMuteValue;
    for (FSAudioInterruptProtocol* target : children_) target->setMute(newMuteValue);
}

void FSAudioInterruptTargetGroup::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    for (FSAudioInterruptProtocol* target : children_) target->setEnabled(enabledValue);
}

}  // namespace fern
