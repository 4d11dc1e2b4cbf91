#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/AppDelegate.h"
#include "game/GameRandom.h"
#include "host/app/ManualClock.h"
#include "host/app/RunLoop.h"
#include "host/data/Bundle.h"
#include "host/views/Screen.h"
#include "platform/FileUtils.h"
#include "shell/ios/AppController.h"
#include "support/DirectorFixtures.h"
#include "support/TemporaryFolder.h"

namespace fern_test {

// The game as the platform shell launches it, on the offscreen surface and over the game's own resources
// (FERN_GAME_RES_DIR, which the test program defines): a data folder of its own, the clock stepped by hand
// and both random sources fixed. The test launches it through `controller`. A header alone, so that the
// support library, which every test program links, holds nothing of the game or the shell.
class ShellGameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("FERN_DATA_DIR", data.path().c_str(), 1);
        host::Clock::install(&clock);
        ASSERT_TRUE(host::Screen::main().startVideo());
        host::Bundle::main().setResourcePath(FERN_GAME_RES_DIR);
        fern::FileUtils::destroyInstance();
        setGameArc4random([] { return 0u; });
        setGameRand([] { return 0; });
    }
    void TearDown() override {
        setGameArc4random(nullptr);
        setGameRand(nullptr);
        purgeDirector();
        host::Clock::install(nullptr);
    }

    // Passes of the run loop, each a sixtieth of a second after the one before on the clock.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            clock.advance(1.0 / 60);
            host::RunLoop::main().step();
        }
    }
    void frame() { frames(1); }

    TemporaryFolder data;
    host::ManualClock clock;
    AppDelegate application;
    AppController controller;
};

}  // namespace fern_test
