/*
 * Takes the OpenAL context out of use while the audio session is interrupted and puts the recorded
 * one back afterwards. Init picks one of two routes by system version: a plain listener function,
 * or notifications that reach handleInterruption. If an interruption ends while the application is
 * in the background, a flag postpones the restoration until the application becomes active. The
 * context and the flag are process-wide, so the listener function and every handler share them.
 */
#include "audio/ios/AudioEngineSessionHandler.h"

#include <any>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/ResetRegistry.h"
#include "host/app/Application.h"
#include "host/audio/AudioSession.h"
#include "host/app/Device.h"
#include "host/app/Log.h"

namespace fern {

namespace {

ALCcontext* s_restoredContext = nullptr;
bool s_resumeWhenActive = false;

// A new process has no context to restore and no resumption pending.
const LaunchStepRegistration s_launchStep(LaunchStep::AUDIO_INTERRUPTION, [] {
    s_restoredContext = nullptr;
    s_resumeWhenActive = false;
});

// The first system with the session's interruption notification.
constexpr int kFirstNotifyingSystem = 6;

bool applicationIsActive() {
    return !host::Application::shared().isInBackground();
}

}  // namespace

void AudioEngineInterruptionListenerCallback(void* userData, std::uint32_t interruptionState) {
    if (interruptionState == host::kAudioSessionBeginInterruption) {
        alcMakeContextCurrent(nullptr);
    } else if (interruptionState == host::kAudioSessionEndInterruption) {
        // A failed activation is only logged; the context is made current either way. States other
        // than begin and end are ignored.
        int error = 0;
        if (!host::AudioSession::sharedInstance().setActive(true, &error)) {
            host::log("Error setting audio session active! %d\n", error);
        }
        alcMakeContextCurrent(s_restoredContext);
    }
}

ALCcontext* AudioEngineSessionHandler::restoredContext() {
    return s_restoredContext;
}

// Stores the bare pointer, so the context must stay valid until it is replaced here or reset.
void AudioEngineSessionHandler::setRestoredContext(ALCcontext* context) {
    s_restoredContext = context;
}

bool AudioEngineSessionHandler::resumeWhenActive() {
    return s_resumeWhenActive;
}

bool AudioEngineSessionHandler::init() {
    // Reads only the leading digits: "5.1" gives 5 and takes the listener route, "10.3" gives 10
    // and takes the notifications. Text without a leading number gives 0 and so the listener.
    const int majorVersion = std::atoi(host::Device::systemVersion().c_str());
    if (majorVersion < kFirstNotifyingSystem) {
        host::AudioSession::sharedInstance().initialize(AudioEngineInterruptionListenerCallback, this);
        return true;
    }
    host::NotificationCenter& center = host::NotificationCenter::defaultCenter();
    // One handler serves both notifications and tells them apart by name. It captures this, so the
    // destructor has to remove the observer before the object is gone.
    auto handler = [this](const host::Notification& notification) { handleInterruption(notification); };
    center.addObserver(this, host::kAudioSessionInterruptionNotification, handler,
                       &host::AudioSession::sharedInstance());
    center.addObserver(this, host::kApplicationDidBecomeActiveNotification, handler);
    return true;
}

AudioEngineSessionHandler::~AudioEngineSessionHandler() {
    host::NotificationCenter::defaultCenter().removeObserver(this);
}

void AudioEngineSessionHandler::handleInterruption(const host::Notification& notification) {
    host::AudioSession& session = host::AudioSession::sharedInstance();
    if (notification.name == host::kAudioSessionInterruptionNotification) {
        auto type = notification.userInfo.find(host::kAudioSessionInterruptionTypeKey);
        if (type == notification.userInfo.end()) return;
        // The pointer form of any_cast gives null instead of throwing when the value is not
        // exactly a uint32_t; such a notification is ignored.
        const auto* interruptionType = std::any_cast<std::uint32_t>(&type->second);
        if (!interruptionType) return;
        if (*interruptionType == host::kAudioSessionInterruptionTypeBegan) {
            alcMakeContextCurrent(nullptr);
        } else if (*interruptionType == host::kAudioSessionInterruptionTypeEnded) {
            if (!applicationIsActive()) {
                // Neither the session nor the context is touched in the background; the branch for
                // becoming active does both later.
                s_resumeWhenActive = true;
            } else {
                session.setActive(true);
                alcMakeContextCurrent(s_restoredContext);
            }
        }
    } else if (notification.name == host::kApplicationDidBecomeActiveNotification && s_resumeWhenActive) {
        // Cleared before the attempt, so one postponed end leads to one try: if setting the
        // category fails, later activations do not repeat it. Unlike the direct route above, this
        // one sets the category before activating the session.
        s_resumeWhenActive = false;
        if (session.setCategory(host::kAudioSessionCategoryAmbient)) {
            session.setActive(true);
            alcMakeContextCurrent(s_restoredContext);
        } else {
            std::puts("Fail to set audio session.");
        }
    }
}

}  // namespace fern
