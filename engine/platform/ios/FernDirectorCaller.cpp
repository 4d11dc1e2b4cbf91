/*
 * Drives the director's main loop from a display link on the main run loop. Each tick makes the GL
 * view's context current and then runs one pass of the loop. The link exists only while the loop
 * runs, so a change of interval replaces it with a new one.
 */
#include "platform/ios/FernDirectorCaller.h"

#include "base/Director.h"
#include "base/ResetRegistry.h"
#include "host/app/DisplayLink.h"
#include "host/app/RunLoop.h"
#include "platform/GLView.h"
#include "platform/ios/CurrentGLContext.h"
#include "platform/ios/FernEAGLView.h"

namespace fern {

namespace {
FernDirectorCaller* s_sharedDirectorCaller = nullptr;
// Refreshes per second of the display the caller follows.
constexpr double kRefreshesPerSecond = 60.0;
}  // namespace

FernDirectorCaller* FernDirectorCaller::sharedDirectorCaller() {
    if (!s_sharedDirectorCaller) s_sharedDirectorCaller = new FernDirectorCaller();
    return s_sharedDirectorCaller;
}

void FernDirectorCaller::destroy() {
    if (!s_sharedDirectorCaller) return;
    s_sharedDirectorCaller->stopMainLoop();
    delete s_sharedDirectorCaller;
    s_sharedDirectorCaller = nullptr;
}

namespace {
const LaunchStepRegistration s_launchStep(LaunchStep::DIRECTOR_CALLER, &FernDirectorCaller::destroy);
}  // namespace

FernDirectorCaller::~FernDirectorCaller() {
    stopMainLoop();
}

void FernDirectorCaller::startMainLoop() {
    // Drops a link that is already running, so that two links never tick the director at once.
    stopMainLoop();
    _displayLink = host::DisplayLink::create([this](host::DisplayLink& sender) { doCaller(sender); });
    _displayLink->setFrameInterval(_interval);
    _displayLink->addToRunLoop(host::RunLoop::main());
}

void FernDirectorCaller::stopMainLoop() {
    if (!_displayLink) return;
    _displayLink->invalidate();
    _displayLink.reset();
}

// Starts the loop even if it was stopped before the call.
void FernDirectorCaller::setAnimationInterval(double seconds) {
    stopMainLoop();
    // The link counts in whole display refreshes and the fraction is cut off: 0.05 seconds gives
    // 3, 0.04 seconds gives 2.4 and so 2.
    _interval = static_cast<int>(seconds * kRefreshesPerSecond);
    startMainLoop();
}

void FernDirectorCaller::doCaller(host::DisplayLink& sender) {
    Director* director = Director::getInstance();
    GLView* glView = director->getOpenGLView();
    // GL calls act on whatever context is current, so the view's own is set again before every
    // pass. Without a view the main loop still runs.
    if (auto* eaglView = glView ? static_cast<FernEAGLView*>(glView->getEAGLView()) : nullptr) {
        makeGLContextCurrent(eaglView->context());
    }
    director->mainLoop();
}

}  // namespace fern
