#include <gtest/gtest.h>

#include "base/ResetRegistry.h"
#include "host/app/LaunchRegistry.h"
#include "promo/QVLocalNotificationCenter.h"

namespace {

// Each process-wide object registers its step back to a new process's state from its own source file. This
// program links every object of the shell, the promotion layer and the host (the game's and the engine's
// are checked in tests/game): the reminder centre, which nothing else here uses, is linked by this test.
TEST(LaunchSteps, EveryObjectOfTheShellThePromotionLayerAndTheHostRegistersItsStep) {
    static QVLocalNotificationCenter& (*volatile linked)() = &QVLocalNotificationCenter::sharedCenter;
    (void)linked;
    for (int i = 0; i < static_cast<int>(fern::LaunchStep::GAME_STATE); ++i) {
        EXPECT_NE(fern::LaunchRegistry::get(static_cast<fern::LaunchStep>(i)), nullptr) << "step " << i;
    }
    for (int i = 0; i < static_cast<int>(host::LaunchStep::COUNT); ++i) {
        EXPECT_NE(host::LaunchRegistry::get(static_cast<host::LaunchStep>(i)), nullptr) << "host step " << i;
    }
}

}  // namespace
