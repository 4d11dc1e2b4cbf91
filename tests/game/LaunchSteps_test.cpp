#include <gtest/gtest.h>

#include "base/ResetRegistry.h"

namespace {

// Each process-wide object registers its step back to a new process's state from its own source file. This
// program links every object of the game and the engine (the shell's, the promotion layer's and the host's
// are checked in tests/shell).
TEST(LaunchSteps, EveryObjectOfTheGameAndTheEngineRegistersItsStep) {
    for (int i = static_cast<int>(fern::LaunchStep::GAME_STATE);
         i < static_cast<int>(fern::LaunchStep::COUNT); ++i) {
        EXPECT_NE(fern::LaunchRegistry::get(static_cast<fern::LaunchStep>(i)), nullptr) << "step " << i;
    }
}

}  // namespace
