#pragma once

#include "audio/ios/FSAudioProtocols.h"
#include "base/Vector.h"

namespace fern {

// Mutes and enables a list of targets together; a target added later takes the group's values first.
class FSAudioInterruptTargetGroup : public FSAudioInterruptProtocol {
public:
    FSAudioInterruptTargetGroup() : children_(32) {}

    void addAudioInterruptTarget(FSAudioInterruptProtocol* interruptibleTarget);
    // Removes that very object.
    void removeAudioInterruptTarget(FSAudioInterruptProtocol* interruptibleTarget);

    bool mute() const override { return mute_; }
    void setMute(bool newMuteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;

private:
    bool mute_ = false;
    bool enabled_ = true;
    Vector<FSAudioInterruptProtocol*> children_;
};

}  // namespace fern
