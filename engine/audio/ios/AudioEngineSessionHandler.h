#pragma once

#include <AL/alc.h>

#include <cstdint>

#include "base/Ref.h"
#include "host/app/NotificationCenter.h"

namespace fern {

// Keeps a process-wide OpenAL context usable across audio-session interruptions, for an audio engine that
// records that context; nothing in this system records one, so the restored context stays null. Observes
// the session's interruptions and the application becoming active (older systems: the session's listener).
class AudioEngineSessionHandler : public Ref {
public:
    AudioEngineSessionHandler() = default;
    // Stops observing.
    ~AudioEngineSessionHandler() override;
    bool init();

    void handleInterruption(const host::Notification& notification);

    // The context made current again after an interruption, and the flag telling the handler to restore the
    // session once the application is active again.
    static ALCcontext* restoredContext();
    static void setRestoredContext(ALCcontext* context);
    static bool resumeWhenActive();
};

// The listener registered with the function-style session service on systems older than 6.
void AudioEngineInterruptionListenerCallback(void* userData, std::uint32_t interruptionState);

}  // namespace fern
