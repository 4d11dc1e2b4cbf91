#include "host/input/GameControllers.h"

#include <SDL.h>

#include <algorithm>

#include "host/app/Log.h"
#include "host/app/NotificationCenter.h"

namespace host {

GameController::GameController(SDL_GameController* controller, int instanceId, std::string name)
    : controller_(controller), instanceId_(instanceId), name_(std::move(name)) {}

GameController::~GameController() {
    SDL_GameControllerClose(controller_);
}

GameControllers& GameControllers::shared() {
    static GameControllers controllers;
    return controllers;
}

bool GameControllers::start() {
    if (started_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log("host: cannot start game controllers: %s", SDL_GetError());
        return false;
    }
    started_ = true;
    return true;
}

void GameControllers::handleEvent(const SDL_Event& event) {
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
    auto known = std::find_if(controllers_.begin(), controllers_.end(),
                              [instanceId](const auto& known) { return known->instanceId() == instanceId; });
    // SDL may announce a controller twice while it starts; the second open only added a reference.
    if (known != controllers_.end()) {
        SDL_GameControllerClose(controller);
        return;
    }
    const char* name = SDL_GameControllerName(controller);
    controllers_.push_back(std::make_unique<GameController>(controller, instanceId, name ? name : ""));
    NotificationCenter::defaultCenter().post(kControllerDidConnectNotification, controllers_.back().get());
}

void GameControllers::disconnect(int instanceId) {
    auto gone = std::find_if(controllers_.begin(), controllers_.end(),
                             [instanceId](const auto& known) { return known->instanceId() == instanceId; });
    if (gone == controllers_.end()) return;
    // Out of the list first, so a handler asking for the controllers no longer sees it.
    std::unique_ptr<GameController> controller = std::move(*gone);
    controllers_.erase(gone);
    NotificationCenter::defaultCenter().post(kControllerDidDisconnectNotification, controller.get());
}

}  // namespace host
