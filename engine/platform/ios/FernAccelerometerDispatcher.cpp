/*
 * Feeds accelerometer samples to the engine as events. Enabling starts the motion manager, whose
 * callback passes each sample to accelerometer(), which copies it into the one shared
 * _acceleration, turns x and y to match the status bar's orientation and dispatches the event
 * before returning.
 */
#include "platform/ios/FernAccelerometerDispatcher.h"

#include "base/Director.h"
#include "base/EventAcceleration.h"
#include "base/EventDispatcher.h"
#include "host/app/Application.h"
#include "host/app/Log.h"

namespace {
FernAccelerometerDispatcher* s_sharedAccelerometerDispatcher = nullptr;
}  // namespace

FernAccelerometerDispatcher* FernAccelerometerDispatcher::sharedAccelerometerDispatcher() {
    if (!s_sharedAccelerometerDispatcher) s_sharedAccelerometerDispatcher = new FernAccelerometerDispatcher();
    return s_sharedAccelerometerDispatcher;
}

// A static member, so that its lambda may call the private destructor. Deleting is harmless when
// no dispatcher was ever made, since the pointer is then null.
const fern::LaunchStepRegistration FernAccelerometerDispatcher::s_launchStep(
    fern::LaunchStep::ACCELEROMETER, [] { delete s_sharedAccelerometerDispatcher; });

FernAccelerometerDispatcher::FernAccelerometerDispatcher()
    : _acceleration(new fern::Acceleration()), _motionManager(std::make_unique<host::MotionManager>()) {
    _motionManager->setAccelerometerUpdateInterval(0.02);
}

// Clearing the shared pointer here lets the next sharedAccelerometerDispatcher() build a fresh
// object instead of returning a deleted one.
FernAccelerometerDispatcher::~FernAccelerometerDispatcher() {
    s_sharedAccelerometerDispatcher = nullptr;
    _acceleration->release();
}

void FernAccelerometerDispatcher::setAccelerometerEnabled(bool isEnabled) {
    if (isEnabled) {
        _motionManager->startAccelerometerUpdates(
            [this](const host::AccelerometerData& sample) { accelerometer(sample); });
    } else {
        _motionManager->stopAccelerometerUpdates();
    }
}

void FernAccelerometerDispatcher::setAccelerometerInterval(float interval) {
    _motionManager->setAccelerometerUpdateInterval(interval);
}

void FernAccelerometerDispatcher::accelerometer(const host::AccelerometerData& sample) {
    _acceleration->x = sample.x;
    _acceleration->y = sample.y;
    _acceleration->z = sample.z;
    _acceleration->timestamp = sample.timestamp;
    // Keeps the raw x, because the landscape cases overwrite x before they work out y.
    const double t = _acceleration->x;

    using Orientation = host::Application::InterfaceOrientation;
    switch (host::Application::shared().statusBarOrientation()) {
        case Orientation::Portrait:
            break;
        case Orientation::PortraitUpsideDown:
            _acceleration->x = -_acceleration->x;
            _acceleration->y = -_acceleration->y;
            break;
        case Orientation::LandscapeRight:
            // A sample of x 0.2, y -0.9 becomes x 0.9, y 0.2 here, and x -0.9, y -0.2 in
            // LandscapeLeft; z is the same in every orientation.
            _acceleration->x = -_acceleration->y;
            _acceleration->y = t;
            break;
        case Orientation::LandscapeLeft:
            _acceleration->x = _acceleration->y;
            _acceleration->y = -t;
            break;
        default:
            // A sample is not worth the process: read it as portrait.
            host::log("unknow orientation");
            break;
    }

    fern::EventAcceleration event(*_acceleration);
    fern::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}
