#pragma once

namespace fern {

// What the engine asks of the physical device. A static class: it has no instances.
class Device {
public:
    // Starts or stops the accelerometer's samples, which reach acceleration listeners as events.
    static void setAccelerometerEnabled(bool isEnabled);
    // Seconds between two samples.
    static void setAccelerometerInterval(float interval);

private:
    Device() = delete;
};

}  // namespace fern
