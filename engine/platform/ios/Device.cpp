// The device services on the phone's side: the accelerometer goes through the platform's motion manager.
#include "platform/Device.h"

#include "platform/ios/FernAccelerometerDispatcher.h"

namespace fern {

void Device::setAccelerometerEnabled(bool isEnabled) {
    FernAccelerometerDispatcher::sharedAccelerometerDispatcher()->setAccelerometerEnabled(isEnabled);
}

void Device::setAccelerometerInterval(float interval) {
    FernAccelerometerDispatcher::sharedAccelerometerDispatcher()->setAccelerometerInterval(interval);
}

}  // namespace fern
