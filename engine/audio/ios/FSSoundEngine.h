#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <mutex>
#include <string>

#include "audio/ios/FSAudioProtocols.h"
#include "base/Value.h"
#include "base/Vector.h"

namespace fern {

class FSBufferLoadRequest;
class FSSoundSource;

// Play results that are not source names.
constexpr ALuint FS_SOUND_MUTED = 0x0FEEDBAB;
constexpr ALuint FS_SOUND_NO_SOURCE = 0x0FEEDFAC;

// Most sources the engine asks OpenAL for.
constexpr int FS_SOURCE_LIMIT = 32;
// Entries of the buffer table at start, and the steps it grows by.
constexpr int FS_BUFFERS_START = 64;
constexpr int FS_BUFFERS_INCREMENT = 16;
constexpr float FS_SAMPLE_RATE_DEFAULT = 44100.0f;

// Buffer states.
constexpr int FS_BS_EMPTY = 0;
constexpr int FS_BS_LOADED = 1;
constexpr int FS_BS_FAILED = 2;

// Posted (no object) when a play fails while no OpenAL context is current.
constexpr const char* kCDN_BadAlContext = "kCDN_BadAlContext";
// Posted (no object, on the main thread) when an asynchronous load has finished.
constexpr const char* kCDN_AsynchLoadComplete = "kCDN_AsynchLoadComplete";

struct _bufferInfo {
    ALuint bufferId;
    int bufferState;
    // Always null: the PCM is freed once OpenAL has it.
    void* bufferData;
    ALenum format;
    ALsizei sizeInBytes;
    ALsizei frequencyInHertz;
};

struct _sourceInfo {
    bool usable;
    ALuint sourceId;
    // The OpenAL buffer last attached; 0 for none.
    ALuint attachedBufferId;
};

struct _sourceGroup {
    // Where the next search begins, and the search cursor.
    int startIndex;
    int currentIndex;
    int totalSources;
    // While set, plays on the group are refused as muted.
    bool refuse;
    bool nonInterruptible;
    // One word per source: (source index << 1) | locked bit.
    int* sourceStatuses;
};

// Short sounds through OpenAL: one device and context, up to 32 sources shared out by source groups, and a
// table of buffers each holding one whole sound under a sound id the caller picks.
class FSSoundEngine : public FSAudioInterruptProtocol {
public:
    // The mixer rate for the next engine that starts.
    static void setMixerSampleRate(float sampleRate);

    FSSoundEngine() = default;
    ~FSSoundEngine() override;

    // Brings OpenAL up; answers true even when it did not come up (see functioning).
    bool init();

    // Decodes the file (resolved in the bundle) into the sound id's buffer.
    bool loadBuffer(int soundId, const std::string& filePath);
    // Hands PCM to the sound id's buffer, growing the table when the id lies beyond it. The caller keeps
    // and frees the data.
    bool loadBufferFromData(int soundId, void* soundData, ALenum format, ALsizei size, ALsizei freq);
    bool unloadBuffer(int soundId);
    // True only for an id inside the table whose buffer is loaded.
    bool validateBufferId(int soundId);
    // −1 for an invalid id.
    float bufferDurationInSeconds(int soundId);
    ALsizei bufferSizeInBytes(int soundId);
    ALsizei bufferFrequencyInHertz(int soundId);
    // Loads the requests in order on a background queue, then posts kCDN_AsynchLoadComplete.
    void loadBuffersAsynchronously(const Vector<FSBufferLoadRequest*>& loadRequests);

    // Replace the group table: one group per count, sources numbered consecutively. A non-number counts as
    // 0. Refused (false) when the counts are negative or add up to more than the created sources.
    bool defineSourceGroups(const ValueVector& sourceGroupDefinitions);
    bool defineSourceGroups(const int* sourceGroupDefinitions, int total);
    unsigned long long sourceGroupTotal() const { return _sourceGroupTotal; }
    // A non-interruptible group never cuts a playing sound short.
    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    // Yes sets the group's refuse flag (plays answer FS_SOUND_MUTED) and stops its sources; no clears it.
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    // The refuse flag; no for a group outside the table.
    bool sourceGroupEnabled(int sourceGroupId) const;

    // The OpenAL source name that now plays the sound, FS_SOUND_MUTED or FS_SOUND_NO_SOURCE.
    ALuint playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    // A source locked for the caller with the sound attached (autoreleased), or null.
    FSSoundSource* soundSourceForSound(int soundId, int sourceGroupId);

    void stopSound(ALuint sourceId);
    void pauseSound(ALuint sourceId);
    // Restarts the source only when it is paused.
    void resumeSound(ALuint sourceId);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();
    void stopSourceGroup(int sourceGroupId);

    // The listener gain; while muted, the gain that unmuting restores.
    float masterGain();
    void setMasterGain(float newGainValue);

    bool mute() const override { return mute_; }
    void setMute(bool newMuteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;

    int sourceTotal() const { return sourceTotal_; }
    ALenum lastErrorCode() const { return lastErrorCode_; }
    bool functioning() const { return functioning_; }
    ALCcontext* openALContext() const { return context; }
    float asynchLoadProgress() const { return asynchLoadProgress_; }
    void setAsynchLoadProgress(float progress) { asynchLoadProgress_ = progress; }
    // Whether OpenAL reads source gains back as they were set.
    bool getGainWorks() const { return getGainWorks_; }

    // For FSSoundSource.
    bool _soundSourceAttachToBuffer(FSSoundSource* soundSource, int soundId);
    void _soundSourcePreRelease(FSSoundSource* soundSource);
    void _lockSource(int sourceIndex, bool lock);
    void _dumpSourceGroupsInfo() {}

private:
    bool _initOpenAL();
    void _generateSources();
    void _generateBuffers(int startIndex, int endIndex);
    bool _resizeBuffers(int increment);
    bool _redefineSourceGroups(const int* definitions, int total);
    bool _setUpSourceGroups(const int* definitions, int total);
    void _freeSourceGroups();
    // A source index of the group, or FS_SOUND_NO_SOURCE.
    int _getSourceIndexForSourceGroup(int sourceGroupId);
    void _testGetGain();
    bool _validGroup(int sourceGroupId) const;

    _bufferInfo* _buffers = nullptr;
    _sourceInfo* _sources = nullptr;
    _sourceGroup* _sourceGroups = nullptr;
    ALCcontext* context = nullptr;
    unsigned long long _sourceGroupTotal = 0;
    // Kept from the phone's design; nothing reads them.
    [[maybe_unused]] unsigned int _audioSessionCategory = 0;
    [[maybe_unused]] bool _handleAudioSession = false;
    float _preMuteGain = 1.0f;
    // Serialises loads with each other and with everything else that reads the buffer table.
    std::recursive_mutex _mutexBufferLoad;
    // Taken while an asynchronous load starts.
    std::mutex _engineLock;
    bool mute_ = false;
    bool enabled_ = false;
    ALenum lastErrorCode_ = AL_NO_ERROR;
    bool functioning_ = false;
    std::atomic<float> asynchLoadProgress_{0.0f};
    bool getGainWorks_ = false;
    int sourceTotal_ = 0;
    int bufferTotal = 0;
};

}  // namespace fern
