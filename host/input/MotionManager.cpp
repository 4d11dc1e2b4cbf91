#include "host/input/MotionManager.h"

#include <SDL.h>

#include "host/app/Clock.h"
#include "host/app/Log.h"
#include "host/app/RunLoop.h"
#include "host/app/Timer.h"

namespace host {

MotionManager::MotionManager() = default;

MotionManager::~MotionManager() {
    stopAccelerometerUpdates();
}

void MotionManager::setAccelerometerUpdateInterval(double seconds) {
    interval_ = seconds;
    if (timer_) {
        timer_->invalidate();
        timer_ = Timer::scheduled(interval_, true, [this](Timer&) { readSensor(); });
    }
}

void MotionManager::startAccelerometerUpdates(AccelerometerHandler handler) {
    handler_ = std::make_shared<AccelerometerHandler>(std::move(handler));
    if (!sensor_) startSensor();
}

void MotionManager::stopAccelerometerUpdates() {
    handler_.reset();
    stopSensor();
}

void MotionManager::deliver(const AccelerometerData& sample) {
    if (!handler_) return;
    std::weak_ptr<AccelerometerHandler> running = handler_;
    dispatchMain([running, sample] {
        if (auto handler = running.lock()) (*handler)(sample);
    });
}

void MotionManager::startSensor() {
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) {
        log("host: no motion sensors: %s", SDL_GetError());
        return;
    }
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        sensor_ = SDL_SensorOpen(i);
        if (sensor_) break;
    }
    if (!sensor_) {
        SDL_QuitSubSystem(SDL_INIT_SENSOR);
        return;
    }
    timer_ = Timer::scheduled(interval_, true, [this](Timer&) { readSensor(); });
}

void MotionManager::stopSensor() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    if (!sensor_) return;
    SDL_SensorClose(sensor_);
    sensor_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

void MotionManager::readSensor() {
    SDL_SensorUpdate();
    float values[3] = {};
    if (SDL_SensorGetData(sensor_, values, 3) != 0) return;
    AccelerometerData sample;
    // SDL measures in metres per second squared along the same device axes.
    sample.x = values[0] / SDL_STANDARD_GRAVITY;
    sample.y = values[1] / SDL_STANDARD_GRAVITY;
    sample.z = values[2] / SDL_STANDARD_GRAVITY;
    Clock::nowSeconds(sample.timestamp);
    // Held for the call: the handler may stop the updates.
    if (auto handler = handler_) (*handler)(sample);
}

}  // namespace host
