#pragma once

#include "base/Ref.h"

namespace fern {

// Something that can be muted and enabled as a whole: the sound engine, a sound source, a long audio source,
// and groups of them.
class FSAudioInterruptProtocol : public Ref {
public:
    virtual bool mute() const = 0;
    virtual void setMute(bool muteValue) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabledValue) = 0;
};

// Something that plays like a tape: play, pause, stop and rewind.
class FSAudioTransportProtocol {
public:
    virtual ~FSAudioTransportProtocol() = default;
    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual bool rewind() = 0;
};

}  // namespace fern
