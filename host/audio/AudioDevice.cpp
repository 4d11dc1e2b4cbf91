#include "host/audio/AudioDevice.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "host/app/Log.h"

namespace host {

namespace {

// Users open the device from more than one thread (the sound engine can start on a queue of its own
// while music starts on the main thread), so everything here is held under the lock.
struct Output {
    std::mutex lock;
    ALCdevice* device = nullptr;
    int holds = 0;
    std::vector<ALCcontext*> contexts;
    bool closesAtExit = false;
};

Output& output() {
    static Output* o = new Output();
    return *o;
}

// Making no context current also clears this thread's own, so the thread's is cleared first and the
// process's only when it is this one.
void forgetContext(ALCcontext* context) {
    if (alcGetThreadContext() == context) alcSetThreadContext(nullptr);
    if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
}

// Destroys the contexts still on the device and closes it.
void closeDevice(Output& o) {
    for (ALCcontext* context : o.contexts) forgetContext(context);
    o.contexts.clear();
    alcCloseDevice(o.device);
    o.device = nullptr;
    o.holds = 0;
}

// Runs before OpenAL's own end-of-process check, which was set up when the library was loaded.
void closeAtExit() {
    Output& o = output();
    std::lock_guard<std::mutex> held(o.lock);
    if (o.device) closeDevice(o);
}

}  // namespace

ALCdevice* AudioDevice::open() {
    Output& o = output();
    std::lock_guard<std::mutex> held(o.lock);
    if (!o.device) {
        o.device = alcOpenDevice(nullptr);
        if (!o.device) return nullptr;
        if (!o.closesAtExit) {
            o.closesAtExit = true;
            std::atexit(closeAtExit);
        }
    }
    ++o.holds;
    return o.device;
}

void AudioDevice::close(ALCdevice* device) {
    Output& o = output();
    std::lock_guard<std::mutex> held(o.lock);
    if (!device || device != o.device || o.holds == 0) return;
    if (--o.holds > 0) return;
    if (!o.contexts.empty())
        log("host: the sound device closes with %zu context(s) still on it", o.contexts.size());
    closeDevice(o);
}

ALCcontext* AudioDevice::createContext(ALCdevice* device) {
    Output& o = output();
    std::lock_guard<std::mutex> held(o.lock);
    if (!device || device != o.device) return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context) o.contexts.push_back(context);
    return context;
}

void AudioDevice::destroyContext(ALCcontext* context) {
    Output& o = output();
    std::lock_guard<std::mutex> held(o.lock);
    auto found = std::find(o.contexts.begin(), o.contexts.end(), context);
    if (found == o.contexts.end()) return;
    o.contexts.erase(found);
    forgetContext(context);
}

}  // namespace host
