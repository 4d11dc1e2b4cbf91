/*
 * Posts controller notifications to the default center and checks that the handler's matching
 * block runs once with the posted pointer. The handler is a singleton that the test takes through
 * its life in order: observe, observe again, clear one block, destroy. Both vectors are filled
 * through references held by the blocks.
 */
#include "platform/ios/GCControllerConnectionEventHandler.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/input/GameControllers.h"
#include "host/app/NotificationCenter.h"

namespace {

// The pointer is a number in disguise: it may be compared but never dereferenced.
host::GameController* fakeController(int id) {
    return reinterpret_cast<host::GameController*>(static_cast<intptr_t>(id));
}

void post(const char* name, host::GameController* controller) {
    host::NotificationCenter::defaultCenter().post(name, controller);
}

TEST(GCControllerConnectionEventHandler, ReportsEachChangeOnceWithItsController) {
    std::vector<host::GameController*> connected;
    std::vector<host::GameController*> disconnected;
    GCControllerConnectionEventHandler* handler = GCControllerConnectionEventHandler::getInstance();
    EXPECT_EQ(GCControllerConnectionEventHandler::getInstance(), handler);
    // Observing twice replaces the blocks; a change is still reported once.
    handler->observerConnection([](host::GameController*) { FAIL() << "replaced block called"; }, nullptr);
    handler->observerConnection([&](host::GameController* c) { connected.push_back(c); },
                                [&](host::GameController* c) { disconnected.push_back(c); });

    post(host::GameControllers::kControllerDidConnectNotification, fakeController(7));
    post(host::GameControllers::kControllerDidDisconnectNotification, fakeController(7));
    EXPECT_EQ(connected, std::vector<host::GameController*>{fakeController(7)});
    EXPECT_EQ(disconnected, std::vector<host::GameController*>{fakeController(7)});

    // A missing block is skipped.
    handler->set_disconnectionBlock(nullptr);
    EXPECT_FALSE(handler->_disconnectionBlock());
    // Controller 8 must leave no trace; the size checks at the end would show it.
    post(host::GameControllers::kControllerDidDisconnectNotification, fakeController(8));

    GCControllerConnectionEventHandler::destroyInstance();
    // The handler pointer is no longer valid here, so only the center is used.
    post(host::GameControllers::kControllerDidConnectNotification, fakeController(9));
    EXPECT_EQ(connected.size(), 1u) << "no block is called after destroyInstance";
    EXPECT_EQ(disconnected.size(), 1u);
    // Destroying again with no instance left must be harmless.
    GCControllerConnectionEventHandler::destroyInstance();
}

}  // namespace
