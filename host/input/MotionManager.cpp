/*
 * Feeds accelerometer samples to one handler, either from a repeating timer that polls an SDL
 * sensor or from `deliver`. Starting opens the first accelerometer that can be opened and then
 * creates the timer. Without one the updates still count as active, and samples come from
 * `deliver` alone. Stopping releases the handler, the timer and the sensor.
 */
#include "host/input/MotionManager.h"

#include <SDL.h>

#include "host/app/Clock.h"
#include "host/app/Log.h"
#include "host/app/RunLoop.h"
#include "host/app/Timer.h"

namespace host {

MotionManager::MotionManager() = default;

// The timer's callback holds a bare `this`, so the timer has to be invalidated before the object
// goes.
MotionManager::~MotionManager() {
    stopAccelerometerUpdates();
}

void MotionManager::setAccelerometerUpdateInterval(double seconds) {
    _interval = seconds;
    // A running timer is replaced to take up the new interval; otherwise the value waits for the
    // next sensor start.
    if (_timer) {
        _timer->invalidate();
        _timer = Timer::scheduled(_interval, true, [this](Timer&) { readSensor(); });
    }
}

void MotionManager::startAccelerometerUpdates(AccelerometerHandler handler) {
    // A new shared object is made instead of assigning into the old one, so samples queued for a
    // replaced handler find their weak pointer expired and are dropped.
    _handler = std::make_shared<AccelerometerHandler>(std::move(handler));
    if (!_sensor) startSensor();
}

void MotionManager::stopAccelerometerUpdates() {
    _handler.reset();
    stopSensor();
}

void MotionManager::deliver(const AccelerometerData& sample) {
    if (!_handler) return;
    std::weak_ptr<AccelerometerHandler> running = _handler;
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
        _sensor = SDL_SensorOpen(i);
        if (_sensor) break;
    }
    // The subsystem is given back here because `stopSensor` quits it only when a sensor is open.
    if (!_sensor) {
        SDL_QuitSubSystem(SDL_INIT_SENSOR);
        return;
    }
    _timer = Timer::scheduled(_interval, true, [this](Timer&) { readSensor(); });
}

void MotionManager::stopSensor() {
    if (_timer) _timer->invalidate();
    _timer.reset();
    if (!_sensor) return;
    SDL_SensorClose(_sensor);
    _sensor = nullptr;
    SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

void MotionManager::readSensor() {
    SDL_SensorUpdate();
    float values[3] = {};
    // A failed read skips this tick; the timer goes on and tries again.
    if (SDL_SensorGetData(_sensor, values, 3) != 0) return;
    AccelerometerData sample;
    // SDL measures in metres per second squared along the same device axes.
    sample.x = values[0] / SDL_STANDARD_GRAVITY;
    // A reading of 9.80665 becomes 1.0.
    sample.y = values[1] / SDL_STANDARD_GRAVITY;
    sample.z = values[2] / SDL_STANDARD_GRAVITY;
    Clock::nowSeconds(sample.timestamp);
    // Held for the call: the handler may stop the updates.
    if (auto handler = _handler) (*handler)(sample);
}

}  // namespace host
