#pragma once

#include <AL/al.h>

#include "audio/ios/FSAudioProtocols.h"

namespace fern {

class FSSoundEngine;

// One OpenAL source locked for a caller who drives it directly; made only by the sound engine. Destroying
// it unlocks the source. Every OpenAL call records its error in lastError.
class FSSoundSource : public FSAudioInterruptProtocol, public FSAudioTransportProtocol {
public:
    ~FSSoundSource() override;

    void setPitch(float pitch);
    float pitch();
    void setGain(float gain);
    float gain();
    // The source's x position: −1 left, 0 centre, 1 right.
    void setPan(float pan);
    float pan();
    void setLooping(bool looping);
    bool looping();
    bool isPlaying();

    // Refused while not enabled.
    bool play() override;
    bool pause() override;
    bool stop() override;
    bool rewind() override;

    // Attaches another sound's buffer through the engine.
    void setSoundId(int soundId);
    int soundId() const { return _soundId; }
    float durationInSeconds();

    bool mute() const override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;
    ALenum lastError() const { return _lastError; }

private:
    friend class FSSoundEngine;

    FSSoundSource() = default;
    bool init(ALuint theSourceId, int index, FSSoundEngine* engine);
    // Records the OpenAL error of the call just made; true when there was none.
    bool recordError();
    void setFloatProperty(ALenum property, float value);
    float floatProperty(ALenum property);

    ALenum _lastError = AL_NO_ERROR;
    ALuint _sourceId = 0;
    int _sourceIndex = 0;
    FSSoundEngine* _engine = nullptr;
    int _soundId = -1;
    float _preMuteGain = 1.0f;
    bool enabled_ = true;
    bool mute_ = false;
};

}  // namespace fern
