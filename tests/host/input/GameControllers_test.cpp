/*
 * Plugs a virtual controller in and out and checks that the notifications and the controller list
 * agree. SDL queues the events, the main run loop processes them, and the notification center
 * calls the two lambdas, which record the object pointers. The run loop must therefore run after
 * each change before anything is checked.
 */
#include "host/input/GameControllers.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "host/app/NotificationCenter.h"
#include "host/app/RunLoop.h"

namespace {

// A virtual SDL controller stands for a real one: plugging it in and out produces SDL's own events.
TEST(GameControllers, PluggingAControllerInAndOutIsPostedWithTheSameController) {
    host::GameControllers& controllers = host::GameControllers::shared();
    ASSERT_TRUE(controllers.start());
    std::vector<void*> connected;
    std::vector<void*> disconnected;
    // Just the address matters: it identifies the two registrations when they are removed.
    int observer = 0;
    host::NotificationCenter& center = host::NotificationCenter::defaultCenter();
    center.addObserver(&observer, host::GameControllers::kControllerDidConnectNotification,
                       [&](const host::Notification& n) { connected.push_back(n.object); });
    center.addObserver(&observer, host::GameControllers::kControllerDidDisconnectNotification,
                       [&](const host::Notification& n) { disconnected.push_back(n.object); });

    // Six axes, fifteen buttons and no hats; a negative result means failure.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    host::RunLoop::main().processEvents();
    ASSERT_EQ(connected.size(), 1u);
    ASSERT_EQ(controllers.controllers().size(), 1u);
    EXPECT_EQ(connected[0], controllers.controllers()[0].get());
    EXPECT_FALSE(controllers.controllers()[0]->name().empty());

    SDL_JoystickDetachVirtual(device);
    host::RunLoop::main().processEvents();
    // Compares pointer values without following them, since the controller has left the list by
    // now.
    EXPECT_EQ(disconnected, connected);
    EXPECT_TRUE(controllers.controllers().empty());
    center.removeObserver(&observer);
}

}  // namespace
