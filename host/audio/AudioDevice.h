#pragma once

#include <AL/alc.h>

namespace host {

// The sound output of the process: one OpenAL device for everything that plays sound (the engine's
// effects and the audio players), each user with a context of its own on it, as a phone has one output
// that all of an application's sound goes to. Opened by the first user and closed when the last one lets
// go. Users that never let go (the engine's sound singletons live as long as the process) have their
// contexts destroyed and the device closed when the process exits, so OpenAL does not end with it open.
// Safe to call from any thread.
class AudioDevice {
public:
    // The shared device, opened when no user holds it; null when none can be opened. Each device
    // answered is one hold on it, given back with close.
    static ALCdevice* open();
    // Gives back one hold; the last one closes the device. Destroy the contexts made on it first.
    static void close(ALCdevice* device);

    // A context on the shared device (null when OpenAL refuses one), destroyed at exit if still there.
    static ALCcontext* createContext(ALCdevice* device);
    // Destroys a context made by createContext; when it is the current one, none is current afterwards.
    static void destroyContext(ALCcontext* context);
};

}  // namespace host
