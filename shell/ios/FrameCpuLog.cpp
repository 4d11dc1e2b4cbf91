/*
 * Measures the CPU time and page faults of the calling thread between two points and logs them
 * with what was on screen. start sets the baseline, frameDrawn reports the difference and resume
 * sets the next baseline, so the calls belong in that order and on one thread. Notes from the
 * caller and from noteChanges gather in _notes until frameDrawn prints and clears them.
 */
#include "shell/ios/FrameCpuLog.h"

#include <cxxabi.h>
#include <sys/resource.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "base/Director.h"
#include "host/app/Log.h"
#include "host/views/ViewController.h"
#include "host/views/Window.h"
#include "promo/QVAdManager.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "scene/TransitionScene.h"

namespace {

timespec threadCpu() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now;
}

timespec monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

// Pages the thread has touched for the first time so far.
long threadPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

double millisecondsBetween(const timespec& from, const timespec& to) {
    // The nanosecond part may be negative and the sum still comes out right: from 1.9 s to 2.1 s
    // is 1000 - 800 = 200 ms.
    return (to.tv_sec - from.tv_sec) * 1e3 + (to.tv_nsec - from.tv_nsec) / 1e6;
}

template <class T>
std::string typeName(const T& object) {
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, hence std::free as the deleter; when it fails,
    // the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(object).name(), nullptr, nullptr, &status), std::free);
    std::string text = status == 0 && name ? name.get() : typeid(object).name();
    if (text.rfind("fern::", 0) == 0) text.erase(0, 6);
    return text;
}

// A transition with the scene it leads to; a plain scene by its first layer (the game's scenes are a
// plain scene holding the game's layer).
std::string sceneName(fern::Scene* scene) {
    if (!scene) return "no scene";
    if (auto* transition = dynamic_cast<fern::TransitionScene*>(scene))
        return typeName(*transition) + " to " + sceneName(transition->getInScene());
    // An exact type test: a class derived from Scene goes by its own name and skips the search. A
    // plain scene with nothing but cameras falls through to its type name too.
    if (typeid(*scene) == typeid(fern::Scene)) {
        for (fern::Node* child : scene->getChildren()) {
            if (!dynamic_cast<fern::Camera*>(child)) return typeName(*child);
        }
    }
    return typeName(*scene);
}

std::string presentedName() {
    host::Window* window = host::Window::keyWindow();
    host::ViewController* root = window ? window->rootViewController() : nullptr;
    host::ViewController* presented = root ? root->presentedViewController() : nullptr;
    return presented ? typeName(*presented) : std::string();
}

}  // namespace

void FrameCpuLog::start() {
    _counted = threadCpu();
    _faults = threadPageFaults();
    const timespec started = monotonicNow();
    host::log("frame 0 starts the count at %lld.%06ld s", static_cast<long long>(started.tv_sec),
              started.tv_nsec / 1000);
}

void FrameCpuLog::noteForNextFrame(const std::string& note) {
    _notes.push_back(note);
}

void FrameCpuLog::noteChanges() {
    const std::string presented = presentedName();
    if (presented != _presented) {
        // A dismissal is reported under the name kept from the previous frame, so _presented may
        // only be updated afterwards. One controller replaced directly by another gives just a
        // "shown" note.
        _notes.push_back(presented.empty() ? _presented + " dismissed" : presented + " shown");
        _presented = presented;
    }
    AdQVImp* inHouse = QVAdManager::sharedInstance().adQV();
    if (!inHouse) return;
    const std::vector<bool> ready = {inHouse->isInterstitialLoaded(), inHouse->isInterstitialSplashLoaded(),
                                     inHouse->isInterstitialButtonLoaded()};
    static const char* const kKinds[] = {"normal", "splash", "button"};
    for (size_t kind = 0; kind < ready.size(); ++kind) {
        // Only the change from not ready to ready is noted. On the first pass _interstitialsReady
        // is empty, and the size test makes every kind count as not ready before.
        const bool before = kind < _interstitialsReady.size() && _interstitialsReady[kind];
        if (ready[kind] && !before) _notes.push_back(std::string(kKinds[kind]) + " interstitial ready");
    }
    _interstitialsReady = ready;
}

void FrameCpuLog::frameDrawn(int frame) {
    // Both counters are read first, so composing and logging this line stays out of the frame's
    // figures.
    const double milliseconds = millisecondsBetween(_counted, threadCpu());
    const long faults = threadPageFaults() - _faults;
    noteChanges();
    std::string what = sceneName(fern::Director::getInstance()->getRunningScene());
    if (what != _scene) {
        if (!_scene.empty()) _notes.push_back("scene changed");
        // _scene keeps the bare name, before the notes are appended below, so that the next
        // comparison is between names alone.
        _scene = what;
    }
    for (const std::string& note : _notes) what += "; " + note;
    // The monotonic clock places the frame in a profile recorded beside the run (perf -k CLOCK_MONOTONIC).
    const timespec ended = monotonicNow();
    host::log("frame %d cpu %.3f ms, %ld page faults, ending at %lld.%06ld s: %s", frame, milliseconds,
              faults, static_cast<long long>(ended.tv_sec), ended.tv_nsec / 1000, what.c_str());
    _notes.clear();
}

void FrameCpuLog::resume() {
    _counted = threadCpu();
    _faults = threadPageFaults();
}
