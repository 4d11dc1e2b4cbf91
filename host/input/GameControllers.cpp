/*
 * Keeps a list of open SDL game controllers in step with SDL's device events and posts a
 * notification for each change. An added event passes through `handleEvent` to `connect`, which
 * opens and stores the device; a removed event goes to `disconnect`, which takes it out and closes
 * it. Each entry owns its SDL handle, so destroying the entry closes the device.
 */
#include "host/input/GameControllers.h"

#include <SDL.h>

#include <algorithm>

#include "host/app/Log.h"
#include "host/app/NotificationCenter.h"

namespace host {

GameController::GameController(SDL_GameController* controller, int instanceId, std::string name)
    : _controller(controller), _instanceId(instanceId), _name(std::move(name)) {}

GameController::~GameController() {
    SDL_GameControllerClose(_controller);
}

GameControllers& GameControllers::shared() {
    static GameControllers controllers;
    return controllers;
}

bool GameControllers::start() {
    // SDL counts subsystem starts, so this one is made once and matched by the single quit in the
    // launch step. A failed start leaves the flag false and a later call tries again.
    if (_started) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log("host: cannot start game controllers: %s", SDL_GetError());
        return false;
    }
    _started = true;
    return true;
}

const LaunchStepRegistration GameControllers::s_launchStep(LaunchStep::GAME_CONTROLLERS, [] {
    GameControllers& controllers = shared();
    // Clearing closes the controllers, which has to happen while the subsystem still runs. No
    // disconnect notification is posted for them.
    controllers._controllers.clear();
    if (controllers._started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    controllers._started = false;
});

void GameControllers::handleEvent(const SDL_Event& event) {
    // `which` is a device index in an added event but an instance id in a removed one. `connect`
    // therefore reads the instance id from the opened device, and that id is what `disconnect`
    // searches by.
    if (event.type == SDL_CONTROLLERDEVICEADDED) connect(event.cdevice.which);
    if (event.type == SDL_CONTROLLERDEVICEREMOVED) disconnect(event.cdevice.which);
}

void GameControllers::connect(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        log("host: cannot open game controller %d: %s", deviceIndex, SDL_GetError());
        return;
    }
    const int instanceId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    auto known = std::find_if(_controllers.begin(), _controllers.end(),
                              [instanceId](const auto& known) { return known->instanceId() == instanceId; });
    // SDL may announce a controller twice while it starts; the second open only added a reference.
    if (known != _controllers.end()) {
        SDL_GameControllerClose(controller);
        return;
    }
    // SDL may have no name for a device, and a std::string must not be built from null.
    const char* name = SDL_GameControllerName(controller);
    _controllers.push_back(std::make_unique<GameController>(controller, instanceId, name ? name : ""));
    NotificationCenter::defaultCenter().post(kControllerDidConnectNotification, _controllers.back().get());
}

void GameControllers::disconnect(int instanceId) {
    auto gone = std::find_if(_controllers.begin(), _controllers.end(),
                             [instanceId](const auto& known) { return known->instanceId() == instanceId; });
    if (gone == _controllers.end()) return;
    // Out of the list first, so a handler asking for the controllers no longer sees it.
    std::unique_ptr<GameController> controller = std::move(*gone);
    _controllers.erase(gone);
    // The local pointer keeps the controller alive while the handlers run; it is closed on return.
    NotificationCenter::defaultCenter().post(kControllerDidDisconnectNotification, controller.get());
}

}  // namespace host
