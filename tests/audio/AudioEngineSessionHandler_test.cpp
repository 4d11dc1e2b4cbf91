/*
 * Checks how an audio interruption takes the current OpenAL context away and how its end brings
 * back the context recorded with setRestoredContext(). The fixture opens a real device and context
 * and makes it current, then initialises a handler that listens for the events. Tests trigger
 * those through the shared audio session, the notification centre or the listener function
 * directly. The recorded context is shared by all handlers, so each test sets it when it needs one
 * and the teardown clears it.
 */
#include <gtest/gtest.h>

#include <AL/alc.h>
#include <SDL.h>

#include "audio/ios/AudioEngineSessionHandler.h"
#include "host/app/Application.h"
#include "host/audio/AudioSession.h"
#include "host/app/Device.h"
#include "host/app/NotificationCenter.h"

namespace {

using fern::AudioEngineSessionHandler;

host::AudioSession& session() {
    return host::AudioSession::sharedInstance();
}

// Moves the application between states by feeding it the SDL event, so code that asks for its
// state sees the change. It does not post the notification of becoming active; a test that needs
// that posts it itself.
void setInBackground(bool background) {
    SDL_Event event{};
    event.type = background ? SDL_APP_DIDENTERBACKGROUND : SDL_APP_WILLENTERFOREGROUND;
    host::Application::shared().handleEvent(event);
}

class SessionHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = alcOpenDevice(nullptr);
        ASSERT_NE(device, nullptr);
        context = alcCreateContext(device, nullptr);
        alcMakeContextCurrent(context);
        handler = new AudioEngineSessionHandler();
        handler->init();
    }
    void TearDown() override {
        // The handler goes first so that it no longer reacts while the context is taken down.
        // OpenAL then needs the context detached before it is destroyed, and destroyed before its
        // device is closed.
        handler->release();
        AudioEngineSessionHandler::setRestoredContext(nullptr);
        setInBackground(false);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
    }

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    AudioEngineSessionHandler* handler = nullptr;
};

TEST_F(SessionHandlerTest, AnInterruptionClearsTheContextAndItsEndRestoresTheRecordedOne) {
    AudioEngineSessionHandler::setRestoredContext(context);
    session().beginInterruption();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    session().endInterruption();
    EXPECT_EQ(alcGetCurrentContext(), context);
    EXPECT_TRUE(session().isActive());
}

TEST_F(SessionHandlerTest, AnInterruptionEndingInTheBackgroundWaitsForTheApplicationToBecomeActive) {
    setInBackground(true);
    session().beginInterruption();
    session().endInterruption();
    // In the background the end of the interruption is only remembered in this flag; the session
    // gets no call until the application is active again.
    EXPECT_TRUE(AudioEngineSessionHandler::resumeWhenActive());
    EXPECT_TRUE(session().callLog().empty());

    AudioEngineSessionHandler::setRestoredContext(context);
    setInBackground(false);
    host::NotificationCenter::defaultCenter().post(host::kApplicationDidBecomeActiveNotification);
    EXPECT_FALSE(AudioEngineSessionHandler::resumeWhenActive());
    // The category has to be set before the session is activated, and the log keeps that order.
    EXPECT_EQ(session().callLog(),
              (std::vector<std::string>{std::string("category ") + host::kAudioSessionCategoryAmbient,
                                        "active 1"}));
    EXPECT_EQ(alcGetCurrentContext(), context);
}

TEST_F(SessionHandlerTest, BecomingActiveWithoutAnInterruptionChangesNothing) {
    host::NotificationCenter::defaultCenter().post(host::kApplicationDidBecomeActiveNotification);
    EXPECT_TRUE(session().callLog().empty());
    EXPECT_EQ(alcGetCurrentContext(), context);
}

TEST_F(SessionHandlerTest, TheOlderSystemsListenerLogsAFailedActivation) {
    fern::AudioEngineInterruptionListenerCallback(nullptr, host::kAudioSessionBeginInterruption);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    AudioEngineSessionHandler::setRestoredContext(context);
    // Makes the next activation fail once. The error must be logged, and the context must come
    // back regardless.
    session().failActivations(1);
    testing::internal::CaptureStderr();
    fern::AudioEngineInterruptionListenerCallback(nullptr, host::kAudioSessionEndInterruption);
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("Error setting audio session active! 560030580"), std::string::npos) << logged;
    EXPECT_EQ(alcGetCurrentContext(), context);
}

TEST_F(SessionHandlerTest, OnOlderSystemsTheSessionsListenerIsUsed) {
    const std::string version = host::Device::systemVersion();
    // The version matters while init() runs, since that is where the way of listening is chosen.
    // It is put back right after, so later code sees the real value.
    host::Device::setSystemVersion("5.1");
    auto* older = new AudioEngineSessionHandler();
    older->init();
    host::Device::setSystemVersion(version);
    // The notification observer of the newer handler is gone; only the listener acts.
    handler->release();
    handler = older;

    AudioEngineSessionHandler::setRestoredContext(context);
    session().beginInterruption();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    session().endInterruption();
    EXPECT_EQ(alcGetCurrentContext(), context);
    // A single activation entry and no category entry shows that one handler acted, by the
    // listener's route.
    EXPECT_EQ(session().callLog(), std::vector<std::string>{"active 1"});
}

}  // namespace
