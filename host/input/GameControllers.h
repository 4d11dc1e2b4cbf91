#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/app/LaunchRegistry.h"

union SDL_Event;
struct _SDL_GameController;

namespace host {

// One connected game controller: the object the connection notifications carry. It stays valid until the
// disconnection notification about it has been posted.
class GameController {
public:
    GameController(_SDL_GameController* controller, int instanceId, std::string name);
    ~GameController();
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;

    int instanceId() const { return _instanceId; }
    const std::string& name() const { return _name; }

private:
    _SDL_GameController* _controller;
    int _instanceId;
    std::string _name;
};

// The game controllers attached to the device. Each SDL controller that is added or removed is posted to
// the default notification centre as the platform's did-connect or did-disconnect notification, with the
// controller as the notification's object.
class GameControllers {
public:
    static constexpr const char* kControllerDidConnectNotification = "GCControllerDidConnectNotification";
    static constexpr const char* kControllerDidDisconnectNotification =
        "GCControllerDidDisconnectNotification";

    static GameControllers& shared();

    // Starts SDL's controller support, once; the controllers already attached then arrive as added events.
    // False (logged) when it cannot start.
    bool start();

    const std::vector<std::unique_ptr<GameController>>& controllers() const { return _controllers; }

    // Controller added and removed events; others are ignored.
    void handleEvent(const SDL_Event& event);

private:
    // Back to a new process: no controller known and SDL's controller support stopped, so the next
    // `start` begins it anew.
    static const LaunchStepRegistration s_launchStep;

    GameControllers() = default;

    void connect(int deviceIndex);
    void disconnect(int instanceId);

    bool _started = false;
    std::vector<std::unique_ptr<GameController>> _controllers;
};

}  // namespace host
