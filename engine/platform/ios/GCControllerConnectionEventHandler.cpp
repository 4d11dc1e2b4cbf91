/*
 * Passes game controller connects and disconnects on to two callbacks held by one shared object.
 * observerConnection stores both blocks and subscribes to the notifications; each notification
 * then copies its block under the mutex and calls the copy. The shared object is made on first
 * use, and deleting it through destroyInstance also ends the subscriptions.
 */
#include "platform/ios/GCControllerConnectionEventHandler.h"

#include "base/ResetRegistry.h"
#include "host/input/GameControllers.h"
#include "host/app/NotificationCenter.h"

namespace {

GCControllerConnectionEventHandler* s_sharedHandler = nullptr;

}  // namespace

// After destroyInstance the next call makes a new handler, which reports nothing until
// observerConnection is called on it.
GCControllerConnectionEventHandler* GCControllerConnectionEventHandler::getInstance() {
    if (!s_sharedHandler) s_sharedHandler = new GCControllerConnectionEventHandler();
    return s_sharedHandler;
}

void GCControllerConnectionEventHandler::destroyInstance() {
    if (!s_sharedHandler) return;
    delete s_sharedHandler;
    s_sharedHandler = nullptr;
}

namespace {
// Registers destroyInstance during static initialisation, under the game controller observer step.
const fern::LaunchStepRegistration s_launchStep(fern::LaunchStep::GAME_CONTROLLER_OBSERVER,
                                                &GCControllerConnectionEventHandler::destroyInstance);
}  // namespace

GCControllerConnectionEventHandler::~GCControllerConnectionEventHandler() {
    // The subscribed lambdas capture `this`, so they must be gone before the object is.
    host::NotificationCenter::defaultCenter().removeObserver(this);
}

// Returns a copy, so the lock is released before the caller runs the block.
GCControllerConnectionEventHandler::ControllerBlock GCControllerConnectionEventHandler::_connectionBlock()
    const {
    std::lock_guard<std::mutex> lock(_blocksMutex);
    return __connectionBlock;
}

void GCControllerConnectionEventHandler::set_connectionBlock(const ControllerBlock& block) {
    std::lock_guard<std::mutex> lock(_blocksMutex);
    __connectionBlock = block;
}

GCControllerConnectionEventHandler::ControllerBlock GCControllerConnectionEventHandler::_disconnectionBlock()
    const {
    std::lock_guard<std::mutex> lock(_blocksMutex);
    return __disconnectionBlock;
}

void GCControllerConnectionEventHandler::set_disconnectionBlock(const ControllerBlock& block) {
    std::lock_guard<std::mutex> lock(_blocksMutex);
    __disconnectionBlock = block;
}

void GCControllerConnectionEventHandler::observerConnection(const ControllerBlock& connectionBlock,
                                                            const ControllerBlock& disconnectionBlock) {
    // The blocks are stored before subscribing, so the first notification already finds them.
    set_connectionBlock(connectionBlock);
    set_disconnectionBlock(disconnectionBlock);
    host::NotificationCenter& center = host::NotificationCenter::defaultCenter();
    // A second registration would report every change twice.
    center.removeObserver(this);
    center.addObserver(
        this, host::GameControllers::kControllerDidConnectNotification,
        [this](const host::Notification& notification) { onControllerConnected(notification); });
    center.addObserver(
        this, host::GameControllers::kControllerDidDisconnectNotification,
        [this](const host::Notification& notification) { onControllerDisconnected(notification); });
}

// The block runs outside the lock, so it may itself set a new block without deadlocking. An empty
// block is skipped.
void GCControllerConnectionEventHandler::onControllerConnected(const host::Notification& notification) {
    if (ControllerBlock block = _connectionBlock())
        block(static_cast<host::GameController*>(notification.object));
}

void GCControllerConnectionEventHandler::onControllerDisconnected(const host::Notification& notification) {
    if (ControllerBlock block = _disconnectionBlock()) {
        // The cast is unchecked and relies on the notification carrying a GameController as its
        // object.
        block(static_cast<host::GameController*>(notification.object));
    }
}
