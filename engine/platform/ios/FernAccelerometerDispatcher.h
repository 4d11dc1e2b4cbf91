#pragma once

#include <memory>

#include "base/Acceleration.h"
#include "base/ResetRegistry.h"
#include "host/input/MotionManager.h"

// Turns the motion manager's accelerometer samples into acceleration events in the interface's axes and
// dispatches them through the director's event dispatcher, on the main thread.
class FernAccelerometerDispatcher {
public:
    // Made on first use; lives for the process.
    static FernAccelerometerDispatcher* sharedAccelerometerDispatcher();

    void setAccelerometerEnabled(bool isEnabled);
    void setAccelerometerInterval(float interval);
    // One sample: re-mapped by the status bar's orientation, then dispatched. An orientation none of the
    // four ends the process.
    void accelerometer(const host::AccelerometerData& sample);

    host::MotionManager& motionManager() { return *_motionManager; }

private:
    // Back to a new process, which has made no dispatcher yet.
    static const fern::LaunchStepRegistration s_launchStep;

    FernAccelerometerDispatcher();
    ~FernAccelerometerDispatcher();

    fern::Acceleration* _acceleration;  // owned, overwritten by every sample
    std::unique_ptr<host::MotionManager> _motionManager;
};
