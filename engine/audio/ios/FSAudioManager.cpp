/*
 * Creates one shared manager, on first use or from a background operation, and steers the audio
 * session, the OpenAL context and the long audio channels through it. The mode sets the session
 * category and whether music may play; playing and resuming music consult that answer and the mute
 * flag. Resigning can stop the channels, and becoming active applies the mode again before
 * restarting them. An interruption takes the session and context away and its end brings them
 * back. Creation, release and the state number share one recursive lock.
 */
#include "audio/ios/FSAudioManager.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "audio/ios/FSAsynchInitialiser.h"
#include "audio/ios/FSSoundEngine.h"
#include "base/ResetRegistry.h"
#include "host/app/Log.h"
#include "host/app/OperationQueue.h"

namespace fern {

namespace {

FSAudioManager* s_sharedManager = nullptr;
FSAudioManagerMode s_configuredMode = FSAudioManagerMode::AMBIENT_IF_OTHER_AUDIO;
bool s_configured = false;
// Goes from uninitialised to initialised directly when sharedManager() creates the manager, and by
// way of initialising when initAsynchronously() starts it.
int s_managerState = kAMStateUninitialised;

// Reactivating the session after an interruption: tries after the first, and the wait before each.
constexpr int kReactivationRetries = 10;
// With 10 retries this makes up to 11 tries and 5 seconds of waiting.
constexpr double kReactivationWait = 0.5;

// Recursive because a thread holding it takes it again: sharedManager() runs the constructor, and
// the launch step calls end(), both of which lock. As a local static it exists from its first use,
// even during static initialisation.
std::recursive_mutex& classLock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace

void FSAudioManager::configure(FSAudioManagerMode mode) {
    s_configuredMode = mode;
    s_configured = true;
}

FSAudioManager* FSAudioManager::sharedManager() {
    std::lock_guard<std::recursive_mutex> lock(classLock());
    if (!s_sharedManager) {
        if (!s_configured) s_configuredMode = FSAudioManagerMode::AMBIENT_IF_OTHER_AUDIO;
        auto* manager = new FSAudioManager();
        manager->init(s_configuredMode);
        // Set only after the constructor has run, for that ends the process once this pointer is
        // set. Pointer and state are both in place before the notification goes out, so an
        // observer asking for the manager gets this one.
        s_sharedManager = manager;
        s_managerState = kAMStateInitialised;
        host::NotificationCenter::defaultCenter().post(kCDN_AudioManagerInitialised);
    }
    return s_sharedManager;
}

int FSAudioManager::sharedManagerState() {
    std::lock_guard<std::recursive_mutex> lock(classLock());
    return s_managerState;
}

void FSAudioManager::initAsynchronously(FSAudioManagerMode mode) {
    std::lock_guard<std::recursive_mutex> lock(classLock());
    if (s_managerState != kAMStateUninitialised) return;
    // Set under the lock before the operation is queued, so a second call returns above. The mode
    // is also stored first, since the operation's sharedManager() call reads it. If another thread
    // asks for the manager meanwhile, that thread creates it and the operation just finds it.
    s_managerState = kAMStateInitialising;
    configure(mode);
    auto* initialiser = new FSAsynchInitialiser();
    host::OperationQueue::addOperationToNewQueue([initialiser] {
        initialiser->main();
        initialiser->release();
    });
}

// Drops the shared reference and returns the state to uninitialised, so that a later
// sharedManager() or initAsynchronously() can start afresh. Without a manager it does nothing, and
// a state of initialising stays as it is.
void FSAudioManager::end() {
    std::lock_guard<std::recursive_mutex> lock(classLock());
    if (!s_sharedManager) return;
    s_sharedManager->release();
    s_sharedManager = nullptr;
    s_managerState = kAMStateUninitialised;
}

namespace {
// A new process has no manager and no mode configured. An asynchronous start still under way is let
// finish first (outside the lock, which it takes), or it would make its manager afterwards.
const LaunchStepRegistration s_launchStep(LaunchStep::AUDIO_MANAGER, [] {
    if (FSAudioManager::sharedManagerState() == kAMStateInitialising)
        host::OperationQueue::waitUntilAllOperationsAreFinished();
    std::lock_guard<std::recursive_mutex> lock(classLock());
    FSAudioManager::end();
    s_configuredMode = FSAudioManagerMode::AMBIENT_IF_OTHER_AUDIO;
    s_configured = false;
});
}  // namespace

FSAudioManager::FSAudioManager() {
    std::lock_guard<std::recursive_mutex> lock(classLock());
    if (s_sharedManager) {
        host::log("Attempted to allocate a second instance of a singleton.");
        std::abort();
    }
}

// Calls setMode() before the engine is initialised, so the session category is requested first.
// Only channel 0 is marked as background music and gets this object as delegate, so the completion
// listener hears of that channel alone.
bool FSAudioManager::init(FSAudioManagerMode mode) {
    host::AudioSession::sharedInstance().setDelegate(this);
    _mode = mode;
    backgroundMusicCompletionSelector = nullptr;
    _isObservingAppEvents = false;
    _mute = false;
    _resigned = false;
    _interrupted = false;
    enabled_ = true;
    _audioSessionActive = false;
    setMode(mode);
    _soundEngine = new FSSoundEngine();
    _soundEngine->init();
    for (int channel = 0; channel < 2; ++channel) {
        _audioSourceChannels[channel] = new FSLongAudioSource();
        _audioSourceChannels[channel]->init();
        _audioSourceChannels[channel]->setBackgroundMusic(channel == kASC_Left);
    }
    _backgroundMusic = _audioSourceChannels[kASC_Left];
    _backgroundMusic->setDelegate(this);
    host::NotificationCenter::defaultCenter().addObserver(
        this, kCDN_BadAlContext, [this](const host::Notification&) { badAlContextHandler(); });
    return true;
}

// The null checks cover an object whose init() never ran. Music is stopped first and the channels
// are released last. The session's delegate is cleared only while it is this object, so another
// owner's registration stays.
FSAudioManager::~FSAudioManager() {
    if (_backgroundMusic) stopBackgroundMusic();
    if (_soundEngine) _soundEngine->release();
    host::NotificationCenter::defaultCenter().removeObserver(this);
    audioSessionSetActive(false);
    host::AudioSession& session = host::AudioSession::sharedInstance();
    if (session.delegate() == this) session.setDelegate(nullptr);
    for (FSLongAudioSource* channel : _audioSourceChannels) {
        if (channel) channel->release();
    }
}

// Keeps the requested mode but derives the category and music permission afresh on each call.
// AMBIENT_IF_OTHER_AUDIO can therefore turn out differently when applicationDidBecomeActive()
// applies it again.
void FSAudioManager::setMode(FSAudioManagerMode mode) {
    _mode = mode;
    switch (mode) {
        case FSAudioManagerMode::AMBIENT_NO_MUSIC:
            _audioSessionCategory = host::kAudioSessionCategoryAmbient;
            _willPlayBackgroundMusic = false;
            break;
        case FSAudioManagerMode::SOLO_AMBIENT:
            _audioSessionCategory = host::kAudioSessionCategorySoloAmbient;
            _willPlayBackgroundMusic = true;
            break;
        case FSAudioManagerMode::PLAYBACK:
            _audioSessionCategory = host::kAudioSessionCategoryPlayback;
            _willPlayBackgroundMusic = true;
            break;
        case FSAudioManagerMode::PLAY_AND_RECORD:
            _audioSessionCategory = host::kAudioSessionCategoryPlayAndRecord;
            _willPlayBackgroundMusic = true;
            break;
        default:
            // Decided now: another application's sound keeps playing and ours stays quiet.
            if (isOtherAudioPlaying()) {
                _audioSessionCategory = host::kAudioSessionCategoryAmbient;
                _willPlayBackgroundMusic = false;
            } else {
                _audioSessionCategory = host::kAudioSessionCategorySoloAmbient;
                _willPlayBackgroundMusic = true;
            }
            break;
    }
    audioSessionSetCategory(_audioSessionCategory);
}

bool FSAudioManager::audioSessionSetCategory(const std::string& category) {
    return host::AudioSession::sharedInstance().setCategory(category);
}

bool FSAudioManager::audioSessionSetActive(bool active) {
    if (!host::AudioSession::sharedInstance().setActive(active)) return false;
    // Changed only on success, so a refused request leaves the last known state.
    _audioSessionActive = active;
    return true;
}

bool FSAudioManager::isOtherAudioPlaying() {
    return host::AudioSession::sharedInstance().otherAudioIsPlaying() != 0;
}

bool FSAudioManager::isDeviceMuted() {
    return host::AudioSession::sharedInstance().audioRoute().empty();
}

FSLongAudioSource* FSAudioManager::audioSourceForChannel(int channel) {
    return channel == kASC_Left || channel == kASC_Right ? _audioSourceChannels[channel] : nullptr;
}

FSLongAudioSource* FSAudioManager::audioSourceLoad(const std::string& filePath, int channel) {
    FSLongAudioSource* source = audioSourceForChannel(channel);
    if (source) source->load(filePath);
    return source;
}

bool FSAudioManager::isBackgroundMusicPlaying() {
    return _backgroundMusic->isPlaying();
}

void FSAudioManager::preloadBackgroundMusic(const std::string& filePath) {
    _backgroundMusic->load(filePath);
}

void FSAudioManager::playBackgroundMusic(const std::string& filePath, bool loop) {
    _backgroundMusic->load(filePath);
    _backgroundMusic->setNumberOfLoops(loop ? -1 : 0);
    if (_willPlayBackgroundMusic && !_mute) _backgroundMusic->play();
}

void FSAudioManager::stopBackgroundMusic() {
    _backgroundMusic->stop();
}

void FSAudioManager::pauseBackgroundMusic() {
    _backgroundMusic->pause();
}

void FSAudioManager::rewindBackgroundMusic() {
    _backgroundMusic->rewind();
}

void FSAudioManager::resumeBackgroundMusic() {
    if (!_willPlayBackgroundMusic || _mute || !_backgroundMusic->paused()) return;
    _backgroundMusic->resume();
}

void FSAudioManager::setMute(bool muteValue) {
    if (muteValue == _mute) return;
    _mute = muteValue;
    _soundEngine->setMute(muteValue);
    for (FSLongAudioSource* channel : _audioSourceChannels) channel->setMute(muteValue);
}

void FSAudioManager::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    _soundEngine->setEnabled(enabledValue);
    for (FSLongAudioSource* channel : _audioSourceChannels) channel->setEnabled(enabledValue);
}

void FSAudioManager::setBackgroundMusicCompletionListener(Ref* listener, FSAudioManagerSelector selector) {
    backgroundMusicCompletionListener = listener;
    backgroundMusicCompletionSelector = selector;
}

void FSAudioManager::cdAudioSourceDidFinishPlaying(FSLongAudioSource* audioSource) {
    // Both parts must be set, so passing null for either one turns the callback off.
    if (backgroundMusicCompletionSelector && backgroundMusicCompletionListener) {
        (backgroundMusicCompletionListener->*backgroundMusicCompletionSelector)();
    }
}

// Registers under this object, the same key the destructor passes to removeObserver().
void FSAudioManager::observe(const char* name, void (FSAudioManager::*handler)(const host::Notification&)) {
    host::NotificationCenter::defaultCenter().addObserver(
        this, name,
        [this, handler](const host::Notification& notification) { (this->*handler)(notification); });
}

void FSAudioManager::setResignBehavior(FSResignBehavior resignBehavior, bool autoHandle) {
    // Registers the observers once at most. A later call with autoHandle false changes the
    // behavior but leaves them in place.
    if (autoHandle && !_isObservingAppEvents) {
        observe(host::kApplicationWillResignActiveNotification, &FSAudioManager::applicationWillResignActive);
        observe(host::kApplicationDidBecomeActiveNotification, &FSAudioManager::applicationDidBecomeActive);
        observe(host::kApplicationWillTerminateNotification, &FSAudioManager::applicationWillTerminate);
        _isObservingAppEvents = true;
    }
    _resignBehavior = resignBehavior;
}

void FSAudioManager::applicationWillResignActive() {
    _resigned = true;
    // Goes straight to the session, leaving _mode and _audioSessionCategory alone, so that
    // becoming active can apply the mode again.
    audioSessionSetCategory(host::kAudioSessionCategoryAmbient);
    switch (_resignBehavior) {
        case FSResignBehavior::STOP_ALL:
            for (FSLongAudioSource* channel : _audioSourceChannels) channel->stop();
            break;
        case FSResignBehavior::STOP_AND_RESUME:
            for (FSLongAudioSource* channel : _audioSourceChannels) {
                const bool playing = channel->isPlaying();
                // Written for both channels, so a flag left by an earlier resign is cleared when
                // the channel is silent now.
                channel->setSystemPaused(playing);
                if (!playing) continue;
                // Read before the channel is stopped; a position such as 12.5 seconds is put back
                // into the player before play() on becoming active.
                channel->setSystemPauseLocation(channel->audioSourcePlayer()->currentTime());
                channel->stop();
            }
            break;
        default:
            break;
    }
}

void FSAudioManager::applicationWillResignActive(const host::Notification& notification) {
    applicationWillResignActive();
}

void FSAudioManager::applicationDidBecomeActive() {
    if (!_resigned) return;
    _resigned = false;
    // Must precede the test below, because it works out _willPlayBackgroundMusic again: under
    // AMBIENT_IF_OTHER_AUDIO, sound from another application now keeps both channels from
    // restarting.
    setMode(_mode);
    if (_resignBehavior != FSResignBehavior::STOP_AND_RESUME || !_willPlayBackgroundMusic) return;
    // Channels stopped on resigning play on from where they stopped.
    for (FSLongAudioSource* channel : _audioSourceChannels) {
        if (!channel->systemPaused()) continue;
        channel->setSystemPaused(false);
        if (host::AudioPlayer* player = channel->audioSourcePlayer()) {
            player->setCurrentTime(channel->systemPauseLocation());
        }
        channel->play();
    }
}

void FSAudioManager::applicationDidBecomeActive(const host::Notification& notification) {
    applicationDidBecomeActive();
}

void FSAudioManager::applicationWillTerminate(const host::Notification& notification) {
    stopBackgroundMusic();
}

void FSAudioManager::beginInterruption() {
    audioSessionInterrupted();
}

void FSAudioManager::endInterruption() {
    audioSessionResumed();
}

void FSAudioManager::audioSessionInterrupted() {
    // A repeated begin has no effect until audioSessionResumed() clears the flag.
    if (_interrupted) return;
    _interrupted = true;
    audioSessionSetActive(false);
    if (alcGetCurrentContext()) {
        // Leaves no current context, the condition that audioSessionResumed() and
        // badAlContextHandler() test for.
        alcMakeContextCurrent(nullptr);
        alGetError();
    }
}

void FSAudioManager::audioSessionResumed() {
    if (!_interrupted) return;
    _interrupted = false;
    bool active = audioSessionSetActive(true);
    // Blocks the calling thread between tries. The context below is restored even if no try
    // succeeded.
    for (int retry = 0; !active && retry < kReactivationRetries; ++retry) {
        if (_retrySleep) {
            _retrySleep(kReactivationWait);
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(kReactivationWait));
        }
        active = audioSessionSetActive(true);
    }
    if (!alcGetCurrentContext()) {
        alcMakeContextCurrent(_soundEngine->openALContext());
        alGetError();
    }
}

void FSAudioManager::badAlContextHandler() {
    // A bad context is treated as the end of an interruption, but only while one is recorded and
    // no context is current. If endInterruption() still comes later, it finds the flag cleared and
    // does nothing.
    if (_interrupted && !alcGetCurrentContext()) audioSessionResumed();
}

}  // namespace fern
