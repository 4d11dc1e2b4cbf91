#pragma once

#include <functional>
#include <memory>

struct _SDL_Sensor;

namespace host {

class Timer;

// One accelerometer sample: x, y, z in units of gravity, in the device's own axes, and when it was taken
// in seconds of the platform's clock.
struct AccelerometerData {
    double x = 0;
    double y = 0;
    double z = 0;
    double timestamp = 0;
};

// The device's motion sensors. While accelerometer updates run, samples reach the handler on the main run
// loop: read every update interval from the machine's SDL accelerometer when it has one, and whatever
// `deliver` is given (tests and tools script samples that way).
class MotionManager {
public:
    using AccelerometerHandler = std::function<void(const AccelerometerData&)>;

    MotionManager();
    ~MotionManager();
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    double accelerometerUpdateInterval() const { return _interval; }
    void setAccelerometerUpdateInterval(double seconds);

    // Replaces the handler of updates already running.
    void startAccelerometerUpdates(AccelerometerHandler handler);
    void stopAccelerometerUpdates();
    bool isAccelerometerActive() const { return _handler != nullptr; }

    // Queues the sample for the handler on the main run loop; dropped when updates stopped meanwhile.
    void deliver(const AccelerometerData& sample);

private:
    void startSensor();
    void stopSensor();
    void readSensor();

    double _interval = 0.01;
    // Shared with queued samples, which check it is still the running handler.
    std::shared_ptr<AccelerometerHandler> _handler;
    _SDL_Sensor* _sensor = nullptr;
    std::shared_ptr<Timer> _timer;
};

}  // namespace host
