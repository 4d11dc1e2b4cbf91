/*
 * Plays short sounds through OpenAL from a growing table of buffers, indexed by sound id, and a
 * fixed table of sources. init opens the device, fills both tables and puts the sources into
 * groups; a load then fills a buffer, and playSound picks a source from a group and attaches that
 * buffer to it. soundSourceForSound instead reserves a source for one caller until the returned
 * object is released. The buffer table is guarded by a recursive mutex, because the methods that
 * lock it call one another. When init fails, functioning_ stays false and the playing and loading
 * calls do nothing.
 */
#include "audio/ios/FSSoundEngine.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/ios/FSAsynchBufferLoader.h"
#include "audio/ios/FSAudioFileDecoding.h"
#include "audio/ios/FSSoundSource.h"
#include "audio/ios/FSUtilities.h"
#include "base/ResetRegistry.h"
#include "host/app/Log.h"
#include "host/app/NotificationCenter.h"
#include "host/app/OperationQueue.h"
#include "host/app/RunLoop.h"
#include "host/audio/AudioDevice.h"

namespace fern {

namespace {
// The rate belongs to the process, not to an engine: a value set before an engine is created is
// the one its init uses.
float s_mixerOutputRate = FS_SAMPLE_RATE_DEFAULT;
bool s_mixerRateSet = false;

// A new process has set no mixer rate.
const LaunchStepRegistration s_launchStep(LaunchStep::MIXER_RATE, [] {
    s_mixerOutputRate = FS_SAMPLE_RATE_DEFAULT;
    s_mixerRateSet = false;
});
}  // namespace

void FSSoundEngine::setMixerSampleRate(float sampleRate) {
    s_mixerRateSet = true;
    s_mixerOutputRate = sampleRate;
}

// Returns true even when there is no sound, so callers have to look at functioning_ and not at the
// result.
bool FSSoundEngine::init() {
    asynchLoadProgress_ = 0.0f;
    bufferTotal = FS_BUFFERS_START;
    _buffers = static_cast<_bufferInfo*>(std::calloc(bufferTotal, sizeof(_bufferInfo)));
    if (_buffers && _initOpenAL()) {
        // Without sources (no context) there is nothing to group and no source to test gains on.
        if (sourceTotal_ > 0) {
            // One group holding every source makes group 0 usable before anybody defines groups.
            const int definitions[] = {sourceTotal_};
            _redefineSourceGroups(definitions, 1);
        }
        functioning_ = true;
        alGetListenerf(AL_GAIN, &_preMuteGain);
        mute_ = false;
        enabled_ = true;
        if (sourceTotal_ > 0) _testGetGain();
    } else {
        functioning_ = false;
    }
    return true;
}

// False means there is no device. Without a context the result is still true, but no buffers or
// sources are generated, so requests for a source find none.
bool FSSoundEngine::_initOpenAL() {
    context = nullptr;
    if (!s_mixerRateSet) {
        s_mixerRateSet = true;
        s_mixerOutputRate = FS_SAMPLE_RATE_DEFAULT;
    }
    setMixerOutputRate(s_mixerOutputRate);
    ALCdevice* device = host::AudioDevice::open();
    if (!device) {
        host::log("audio: no sound device; sound effects stay silent");
        return false;
    }
    context = host::AudioDevice::createContext(device);
    if (context) {
        alcMakeContextCurrent(context);
        _generateBuffers(0, bufferTotal - 1);
        _generateSources();
    } else {
        // Nothing can play without a context; the device would only be left open.
        host::log("audio: no OpenAL context on the sound device; sound effects stay silent");
        host::AudioDevice::close(device);
    }
    // Clears an error left by the setup, so that it is not taken for the failure of a later call.
    alGetError();
    return true;
}

// Asks for sources until OpenAL refuses one or the limit is reached. The working ones fill the
// front of the table, so loops up to sourceTotal_ meet only valid sources.
void FSSoundEngine::_generateSources() {
    _sources = static_cast<_sourceInfo*>(std::calloc(FS_SOURCE_LIMIT, sizeof(_sourceInfo)));
    sourceTotal_ = 0;
    if (!_sources) return;
    alGetError();
    for (int i = 0; i < FS_SOURCE_LIMIT; ++i) {
        _sourceInfo& info = _sources[i];
        alGenSources(1, &info.sourceId);
        if (alGetError() != AL_NO_ERROR) break;
        // A source that cannot even take the empty buffer is deleted and not counted.
        alSourcei(info.sourceId, AL_BUFFER, 0);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &info.sourceId);
            alGetError();
            break;
        }
        info.usable = true;
        info.attachedBufferId = 0;
        ++sourceTotal_;
    }
    for (int i = sourceTotal_; i < FS_SOURCE_LIMIT; ++i) _sources[i].usable = false;
}

// Both indexes are included. A slot whose buffer cannot be generated is marked failed, and the
// remaining slots are still tried.
void FSSoundEngine::_generateBuffers(int startIndex, int endIndex) {
    for (int i = startIndex; i <= endIndex; ++i) {
        _bufferInfo& info = _buffers[i];
        alGetError();
        alGenBuffers(1, &info.bufferId);
        info.bufferData = nullptr;
        info.bufferState = alGetError() == AL_NO_ERROR ? FS_BS_EMPTY : FS_BS_FAILED;
    }
}

// Growing can move the table, so a _bufferInfo reference taken before this call must not be used
// after it. On failure the old table and its total stay as they were.
bool FSSoundEngine::_resizeBuffers(int increment) {
    const std::int64_t newTotal = static_cast<std::int64_t>(bufferTotal) + increment;
    if (increment <= 0 || newTotal > INT32_MAX) return false;
    void* grown = std::realloc(_buffers, static_cast<size_t>(newTotal) * sizeof(_bufferInfo));
    if (!grown) return false;
    _buffers = static_cast<_bufferInfo*>(grown);
    const int oldTotal = bufferTotal;
    bufferTotal = static_cast<int>(newTotal);
    // realloc leaves the added memory uninitialised, so the new slots are cleared before they get
    // their buffers.
    for (int i = oldTotal; i < bufferTotal; ++i) _buffers[i] = _bufferInfo{};
    _generateBuffers(oldTotal, bufferTotal - 1);
    return true;
}

bool FSSoundEngine::loadBuffer(int soundId, const std::string& filePath) {
    if (filePath.empty()) return false;
    const std::string path = FSUtilities::fullPathFromRelativePath(filePath);
    ALsizei size = 0;
    ALenum format = 0;
    ALsizei freq = 0;
    void* data = loadAudioFileData(path, &size, &format, &freq);
    // Data that could not be decoded arrives as null, which marks the slot as failed. Decoding
    // itself runs outside the buffer lock.
    const bool result = loadBufferFromData(soundId, data, format, size, freq);
    // alBufferData has copied the samples by now, so the decoded data can go whatever the result.
    std::free(data);
    return result;
}

// The caller keeps ownership of soundData. The table grows to reach soundId when needed, and a
// sound already in the slot is replaced.
bool FSSoundEngine::loadBufferFromData(int soundId, void* soundData, ALenum format, ALsizei size,
                                       ALsizei freq) {
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    if (!functioning_ || soundId < 0) return false;
    if (soundId >= bufferTotal) {
        // The smallest whole number of steps that takes the table past the id.
        const std::int64_t missing = static_cast<std::int64_t>(soundId) - bufferTotal + 1;
        // Rounds up to whole steps. With 10 buffers, a step of 4 and sound id 15, 6 slots are
        // missing, the increment is 8 and the table ends at 18. The 64-bit sums keep large ids
        // from overflowing.
        const std::int64_t increment =
            (missing + FS_BUFFERS_INCREMENT - 1) / FS_BUFFERS_INCREMENT * FS_BUFFERS_INCREMENT;
        if (increment > INT32_MAX || !_resizeBuffers(static_cast<int>(increment))) return false;
    }
    if (!soundData) {
        _buffers[soundId].bufferState = FS_BS_FAILED;
        return false;
    }
    // A used slot is emptied first, because OpenAL refuses new data for a buffer that is still
    // attached to a source.
    if (_buffers[soundId].bufferState != FS_BS_EMPTY && !unloadBuffer(soundId)) return false;
    // Taken only here, after any resize, so it points into the current table.
    _bufferInfo& info = _buffers[soundId];
    alGetError();
    alBufferData(info.bufferId, format, soundData, size, freq);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) {
        info.bufferState = FS_BS_FAILED;
        return false;
    }
    info.format = format;
    info.sizeInBytes = size;
    info.frequencyInHertz = freq;
    info.bufferState = FS_BS_LOADED;
    return true;
}

// Leaves the slot empty with a newly generated buffer, ready for the next load. Sources are
// detached first, since OpenAL does not delete a buffer that one of them still uses.
bool FSSoundEngine::unloadBuffer(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    if (soundId < 0 || soundId >= bufferTotal) return false;
    _bufferInfo& info = _buffers[soundId];
    for (int i = 0; i < sourceTotal_; ++i) {
        _sourceInfo& source = _sources[i];
        // Idle sources carry 0 as their attached buffer, so a slot without a buffer must not be
        // matched against them.
        if (info.bufferId == 0 || source.attachedBufferId != info.bufferId) continue;
        alGetError();
        alSourceStop(source.sourceId);
        alSourcei(source.sourceId, AL_BUFFER, 0);
        // The record is cleared only when the detaching worked, so it keeps naming what the source
        // really holds.
        if (alGetError() == AL_NO_ERROR) source.attachedBufferId = 0;
    }
    alGetError();
    alDeleteBuffers(1, &info.bufferId);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) {
        info.bufferState = FS_BS_FAILED;
        return false;
    }
    alGenBuffers(1, &info.bufferId);
    lastErrorCode_ = alGetError();
    info.bufferState = lastErrorCode_ == AL_NO_ERROR ? FS_BS_EMPTY : FS_BS_FAILED;
    return lastErrorCode_ == AL_NO_ERROR;
}

bool FSSoundEngine::validateBufferId(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    return soundId >= 0 && soundId < bufferTotal && _buffers[soundId].bufferState == FS_BS_LOADED;
}

// Divides the number of sample frames by the rate: 44100 bytes of 16-bit mono at 22050 Hz are
// 22050 frames, or 1 second. The factor is one over the bytes in a frame. A sound that is not
// loaded gives -1, a format not listed here gives 0.
float FSSoundEngine::bufferDurationInSeconds(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    if (!validateBufferId(soundId)) return -1.0f;
    const _bufferInfo& info = _buffers[soundId];
    float factor = 0.0f;
    switch (info.format) {
        case AL_FORMAT_MONO8:
            factor = 1.0f;
            break;
        case AL_FORMAT_MONO16:
        case AL_FORMAT_STEREO8:
            factor = 0.5f;
            break;
        case AL_FORMAT_STEREO16:
            factor = 0.25f;
            break;
        default:
            break;
    }
    return factor * static_cast<float>(info.sizeInBytes) / static_cast<float>(info.frequencyInHertz);
}

ALsizei FSSoundEngine::bufferSizeInBytes(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    return validateBufferId(soundId) ? _buffers[soundId].sizeInBytes : -1;
}

ALsizei FSSoundEngine::bufferFrequencyInHertz(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    return validateBufferId(soundId) ? _buffers[soundId].frequencyInHertz : -1;
}

// Returns at once while the loader works on another queue. The reference from new keeps the loader
// alive until the main thread releases it. The loader is handed this engine, so the engine has to
// outlive the load.
void FSSoundEngine::loadBuffersAsynchronously(const Vector<FSBufferLoadRequest*>& loadRequests) {
    std::lock_guard<std::mutex> lock(_engineLock);
    asynchLoadProgress_ = 0.0f;
    auto* loader = new FSAsynchBufferLoader();
    loader->init(loadRequests, this);
    host::OperationQueue::addOperationToNewQueue([loader] {
        loader->main();
        // Reference counts live on the main thread.
        host::dispatchMain([loader] { loader->release(); });
    });
}

bool FSSoundEngine::defineSourceGroups(const ValueVector& sourceGroupDefinitions) {
    std::vector<int> definitions;
    definitions.reserve(sourceGroupDefinitions.size());
    for (const Value& value : sourceGroupDefinitions) {
        const Value::Type type = value.getType();
        const bool isNumber = type == Value::Type::BYTE || type == Value::Type::INTEGER ||
                              type == Value::Type::FLOAT || type == Value::Type::DOUBLE ||
                              type == Value::Type::BOOLEAN;
        // An entry that is not a number becomes an empty group instead of being dropped, so the
        // groups after it keep their ids.
        definitions.push_back(isNumber ? value.asInt() : 0);
    }
    return _redefineSourceGroups(definitions.data(), static_cast<int>(definitions.size()));
}

bool FSSoundEngine::defineSourceGroups(const int* sourceGroupDefinitions, int total) {
    return _redefineSourceGroups(sourceGroupDefinitions, total);
}

// The definitions are checked in full before the old groups are touched, so a refused call changes
// nothing. The sounds are stopped before their sources move to new groups.
bool FSSoundEngine::_redefineSourceGroups(const int* definitions, int total) {
    // Groups can only share out the sources that exist: each status names one of them.
    std::int64_t sum = 0;
    for (int i = 0; i < total; ++i) {
        if (definitions[i] < 0) return false;
        sum += definitions[i];
    }
    if (total < 0 || sum > sourceTotal_) return false;
    if (_sourceGroups) {
        stopAllSounds();
        _freeSourceGroups();
    }
    return _setUpSourceGroups(definitions, total);
}

bool FSSoundEngine::_setUpSourceGroups(const int* definitions, int total) {
    // calloc may return null for a size of zero, which would look like a failure, so at least one
    // element is requested.
    _sourceGroups = static_cast<_sourceGroup*>(std::calloc(total > 0 ? total : 1, sizeof(_sourceGroup)));
    if (!_sourceGroups) return false;
    _sourceGroupTotal = static_cast<unsigned long long>(total);
    int sourceCount = 0;
    for (int i = 0; i < total; ++i) {
        _sourceGroup& group = _sourceGroups[i];
        group.startIndex = 0;
        group.currentIndex = 0;
        group.refuse = false;
        group.nonInterruptible = false;
        group.totalSources = definitions[i];
        group.sourceStatuses =
            static_cast<int*>(std::calloc(definitions[i] > 0 ? definitions[i] : 1, sizeof(int)));
        // The group stays in the table but is empty. Its sources are not counted as used, so the
        // next group takes them.
        if (!group.sourceStatuses) {
            group.totalSources = 0;
            continue;
        }
        // Each status holds a source index shifted left by one, with bit 0 as the lock. Groups of
        // 2 and 3 sources get 0, 2 and 4, 6, 8: sources 0 to 4, all unlocked.
        for (int j = 0; j < group.totalSources; ++j) group.sourceStatuses[j] = (sourceCount++) << 1;
    }
    return true;
}

void FSSoundEngine::_freeSourceGroups() {
    if (!_sourceGroups) return;
    for (unsigned long long i = 0; i < _sourceGroupTotal; ++i) std::free(_sourceGroups[i].sourceStatuses);
    std::free(_sourceGroups);
    _sourceGroups = nullptr;
    _sourceGroupTotal = 0;
}

bool FSSoundEngine::_validGroup(int sourceGroupId) const {
    return _sourceGroups && sourceGroupId >= 0 &&
           static_cast<unsigned long long>(sourceGroupId) < _sourceGroupTotal;
}

void FSSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible) {
    if (_validGroup(sourceGroupId)) _sourceGroups[sourceGroupId].nonInterruptible = isNonInterruptible;
}

void FSSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled) {
    if (!_validGroup(sourceGroupId)) return;
    _sourceGroups[sourceGroupId].refuse = enabled;
    if (enabled) stopSourceGroup(sourceGroupId);
}

bool FSSoundEngine::sourceGroupEnabled(int sourceGroupId) const {
    return _validGroup(sourceGroupId) && _sourceGroups[sourceGroupId].refuse;
}

// Searches the group in a circle from the slot after the last one handed out, skipping locked
// sources. In a group of 3 with startIndex 1 and slot 1 locked, slot 2 is returned and the next
// search starts at 0. Once back at the start, nothing was found.
int FSSoundEngine::_getSourceIndexForSourceGroup(int sourceGroupId) {
    if (!_validGroup(sourceGroupId)) return static_cast<int>(FS_SOUND_NO_SOURCE);
    _sourceGroup& group = _sourceGroups[sourceGroupId];
    if (group.totalSources <= 0) return static_cast<int>(FS_SOUND_NO_SOURCE);
    group.currentIndex = group.startIndex;
    do {
        const int status = group.sourceStatuses[group.currentIndex];
        if ((status & 1) == 0) {
            const int sourceIndex = status >> 1;
            bool usable = true;
            // Only a non-interruptible group passes over playing sources. In other groups a
            // playing source can be returned, and the new sound cuts the old one off.
            if (group.nonInterruptible) {
                ALint state = AL_STOPPED;
                alGetSourcei(_sources[sourceIndex].sourceId, AL_SOURCE_STATE, &state);
                usable = state != AL_PLAYING;
            }
            if (usable) {
                group.startIndex = group.currentIndex + 1;
                if (group.startIndex >= group.totalSources) group.startIndex = 0;
                return sourceIndex;
            }
        }
        if (++group.currentIndex >= group.totalSources) group.currentIndex = 0;
    } while (group.currentIndex != group.startIndex);
    return static_cast<int>(FS_SOUND_NO_SOURCE);
}

// Returns the OpenAL source that plays the sound, for use with stopSound, pauseSound and
// resumeSound. FS_SOUND_MUTED means that nothing was tried: the engine is off, the sound is not
// loaded or the group refuses. FS_SOUND_NO_SOURCE means that no source was free or that playing
// failed.
ALuint FSSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain,
                                bool loop) {
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    if (!enabled_ || !functioning_ || !validateBufferId(soundId)) return FS_SOUND_MUTED;
    if (_validGroup(sourceGroupId) && _sourceGroups[sourceGroupId].refuse) return FS_SOUND_MUTED;
    const int sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex == static_cast<int>(FS_SOUND_NO_SOURCE)) return FS_SOUND_NO_SOURCE;

    const ALuint sourceId = _sources[sourceIndex].sourceId;
    const ALuint bufferId = _buffers[soundId].bufferId;
    alGetError();
    ALint state = AL_STOPPED;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) alSourceStop(sourceId);
    alSourcei(sourceId, AL_BUFFER, static_cast<ALint>(bufferId));
    alSourcef(sourceId, AL_PITCH, pitch);
    alSourcei(sourceId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(sourceId, AL_GAIN, gain);
    // The pan is the x coordinate of the source. OpenAL places only mono sounds in space, so a
    // stereo sound ignores it.
    alSource3f(sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    // Drops errors from the settings above; only the play call decides the result.
    alGetError();
    alSourcePlay(sourceId);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ == AL_NO_ERROR) {
        // unloadBuffer finds the sources it must detach through this record.
        _sources[sourceIndex].attachedBufferId = bufferId;
        return sourceId;
    }
    // A lost context is announced, so that an observer can react to it.
    if (!alcGetCurrentContext()) host::NotificationCenter::defaultCenter().post(kCDN_BadAlContext);
    return FS_SOUND_NO_SOURCE;
}

// The source stays locked, out of reach of playSound and of further calls here, until the returned
// object goes. The object is autoreleased, so a caller who wants to keep it must retain it.
FSSoundSource* FSSoundEngine::soundSourceForSound(int soundId, int sourceGroupId) {
    if (!functioning_) return nullptr;
    const int sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex == static_cast<int>(FS_SOUND_NO_SOURCE)) return nullptr;
    auto* source = new FSSoundSource();
    source->init(_sources[sourceIndex].sourceId, sourceIndex, this);
    // Locked before attaching, so that the release on the failure path undoes a lock that was
    // really taken.
    _lockSource(sourceIndex, true);
    if (!_soundSourceAttachToBuffer(source, soundId)) {
        // Releasing it unlocks the source again.
        source->release();
        return nullptr;
    }
    source->setPitch(1.0f);
    source->setPan(0.0f);
    source->setGain(1.0f);
    source->setLooping(false);
    source->autorelease();
    return source;
}

bool FSSoundEngine::_soundSourceAttachToBuffer(FSSoundSource* soundSource, int soundId) {
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    if (soundId < 0 || soundId >= bufferTotal) return false;
    const ALuint bufferId = _buffers[soundId].bufferId;
    if (soundSource->isPlaying()) soundSource->stop();
    alGetError();
    alSourcei(soundSource->_sourceId, AL_BUFFER, static_cast<ALint>(bufferId));
    if (!soundSource->recordError()) return false;
    // Recorded only after OpenAL accepted the buffer, so a failed attach leaves the old record and
    // sound id in place.
    _sources[soundSource->_sourceIndex].attachedBufferId = bufferId;
    soundSource->_soundId = soundId;
    return true;
}

void FSSoundEngine::_soundSourcePreRelease(FSSoundSource* soundSource) {
    _lockSource(soundSource->_sourceIndex, false);
}

// Sets or clears bit 0 of the source's status: source 3 changes between 6 and 7. A source belongs
// to at most one group, so the first match ends the search.
void FSSoundEngine::_lockSource(int sourceIndex, bool lock) {
    for (unsigned long long g = 0; _sourceGroups && g < _sourceGroupTotal; ++g) {
        _sourceGroup& group = _sourceGroups[g];
        for (int i = 0; i < group.totalSources; ++i) {
            int& status = group.sourceStatuses[i];
            if ((status >> 1) != sourceIndex) continue;
            status = lock ? (status | 1) : (status & ~1);
            return;
        }
    }
}

void FSSoundEngine::stopSound(ALuint sourceId) {
    if (functioning_) alSourceStop(sourceId);
}

void FSSoundEngine::pauseSound(ALuint sourceId) {
    if (functioning_) alSourcePause(sourceId);
}

void FSSoundEngine::resumeSound(ALuint sourceId) {
    if (!functioning_) return;
    ALint state = AL_STOPPED;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    // Playing a stopped source would start its sound from the beginning, so only a paused one is
    // continued.
    if (state == AL_PAUSED) alSourcePlay(sourceId);
}

void FSSoundEngine::stopAllSounds() {
    for (int i = 0; functioning_ && i < sourceTotal_; ++i) stopSound(_sources[i].sourceId);
}

void FSSoundEngine::pauseAllSounds() {
    for (int i = 0; functioning_ && i < sourceTotal_; ++i) pauseSound(_sources[i].sourceId);
}

void FSSoundEngine::resumeAllSounds() {
    for (int i = 0; functioning_ && i < sourceTotal_; ++i) resumeSound(_sources[i].sourceId);
}

// Shifting the status drops the lock bit, so sources reserved through soundSourceForSound are
// stopped too.
void FSSoundEngine::stopSourceGroup(int sourceGroupId) {
    if (!functioning_ || !_validGroup(sourceGroupId)) return;
    const _sourceGroup& group = _sourceGroups[sourceGroupId];
    for (int i = 0; i < group.totalSources; ++i)
        alSourceStop(_sources[group.sourceStatuses[i] >> 1].sourceId);
}

float FSSoundEngine::masterGain() {
    // The listener's own gain is 0 while muted, so the stored one is reported.
    if (mute_) return _preMuteGain;
    ALfloat gain = 0;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void FSSoundEngine::setMasterGain(float newGainValue) {
    if (mute_) {
        _preMuteGain = newGainValue;
    } else {
        alListenerf(AL_GAIN, newGainValue);
    }
}

// Muting saves the listener's gain and sets it to 0. If the gain was 0.8 and setMasterGain(0.5) is
// called while muted, unmuting brings 0.5.
void FSSoundEngine::setMute(bool newMuteValue) {
    if (newMuteValue == mute_) return;
    if (newMuteValue) {
        alGetListenerf(AL_GAIN, &_preMuteGain);
        mute_ = true;
        alListenerf(AL_GAIN, 0.0f);
    } else {
        // Cleared before setMasterGain, which would otherwise only store the value and leave the
        // listener silent.
        mute_ = false;
        setMasterGain(_preMuteGain);
    }
}

void FSSoundEngine::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    // The sounds stopped here do not come back when the engine is enabled again.
    if (!enabledValue) stopAllSounds();
}

void FSSoundEngine::_testGetGain() {
    const ALuint sourceId = _sources[0].sourceId;
    alSourcef(sourceId, AL_GAIN, 0.0f);
    alSourcef(sourceId, AL_GAIN, 0.7f);
    ALfloat gain = 0;
    alGetSourcef(sourceId, AL_GAIN, &gain);
    getGainWorks_ = gain == 0.7f;
}

// Tears down in the order OpenAL needs: sources are detached and deleted before the buffers, and
// the context goes before its device.
FSSoundEngine::~FSSoundEngine() {
    // Our context must be current for the sources and buffers to go; none is current afterwards.
    if (context) alcMakeContextCurrent(context);
    stopAllSounds();
    _freeSourceGroups();
    for (int i = 0; i < sourceTotal_; ++i) {
        alSourcei(_sources[i].sourceId, AL_BUFFER, 0);
        alDeleteSources(1, &_sources[i].sourceId);
    }
    for (int i = 0; _buffers && i < bufferTotal; ++i) {
        if (_buffers[i].bufferId) alDeleteBuffers(1, &_buffers[i].bufferId);
    }
    std::free(_buffers);
    // A context must not be current when it is destroyed.
    alcMakeContextCurrent(nullptr);
    if (context) {
        // The device is asked of the context, so this has to come before the context is destroyed.
        ALCdevice* device = alcGetContextsDevice(context);
        host::AudioDevice::destroyContext(context);
        host::AudioDevice::close(device);
    }
    std::free(_sources);
}

}  // namespace fern
