// Opening a link leaves the game's memory as it was. An opener started by copying the game (a fork) marks
// each of the game's pages copy-on-write, and the frames after it fault in again every page they write:
// the next cross-fade stalls.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "host/app/Application.h"
#include "host/app/ManualClock.h"
#include "scene/Layer.h"
#include "scene/Scene.h"
#include "scene/TransitionCrossFade.h"
#include "support/EnvironmentVariable.h"
#include "support/RenderTestKit.h"
#include "support/SanitizerHeap.h"

namespace {

long pagesFaultedIn() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The game's screen, 640 x 1136 pixels, showing one of two scenes of one colour each.
class LinkOpeningTest : public fern_test::RenderTest {
protected:
    LinkOpeningTest() : RenderTest({640, 1136}) {}

    void SetUp() override {
        // Objects earlier tests left to the pool hold GL names of their context.
        fern::PoolManager::getInstance()->getCurrentPool()->clear();
        host::Clock::install(&clock);
        RenderTest::SetUp();
        director = fern::Director::getInstance();
        for (int i = 0; i < 2; ++i) {
            scenes[i] = fern::Scene::create();
            scenes[i]->addChild(fern::LayerColor::create(fern::Color4B(255 * i, 0, 255, 255)));
            scenes[i]->retain();
        }
        director->runWithScene(scenes[0]);
        director->mainLoop();
    }
    void TearDown() override {
        RenderTest::TearDown();
        for (fern::Scene* scene : scenes) scene->release();
        host::Clock::install(nullptr);
    }

    // Cross-fades to the other scene, as the game does between its scenes; answers the pages faulted in
    // meanwhile.
    long fade() {
        fern::Scene* to = scenes[++shown % 2];
        const long before = pagesFaultedIn();
        director->replaceScene(fern::TransitionCrossFade::create(0.5f, to));
        for (int frame = 0; frame < 60 && director->getRunningScene() != to; ++frame) {
            clock.advance(1.0 / 60);
            director->mainLoop();
        }
        return director->getRunningScene() == to ? pagesFaultedIn() - before : -1;
    }

    // In a process of its own, since it sets the heap up as the game does: fades until they fault in
    // nothing new, opens a link and fades once more. Exits 0 when that fade faulted in no more pages than
    // the one before (give or take the few of the thread that waits for the opener), 1 otherwise.
    void fadeAroundALinkAndExit() {
#ifdef __GLIBC__
        // Freed memory stays in the heap, and the heap has pages enough for what the fades ask.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 128 << 20);
        fade();
        constexpr std::size_t kBuffer = 640 * 1136 * 4;
        std::vector<char*> blocks;
        for (int i = 0; i < 24; ++i) {
            blocks.push_back(static_cast<char*>(std::malloc(kBuffer)));
            std::memset(blocks.back(), 1, kBuffer);
        }
        for (char* block : blocks) std::free(block);
#endif
        fade();
        const long before = fade();
        const bool opened = host::Application::shared().openURL("https://example.org/app?id=1");
        const long after = fade();
        std::fprintf(stderr, "opened %d, pages faulted in by the fade before the link %ld, after it %ld\n",
                     opened, before, after);
        _exit(opened && before >= 0 && after >= 0 && after <= before + 256 ? 0 : 1);
    }

    host::ManualClock clock;
    fern::Director* director = nullptr;
    fern::Scene* scenes[2] = {};
    int shown = 0;
};

TEST_F(LinkOpeningTest, TheFadeAfterALinkIsOpenedFaultsInNoMorePagesThanTheOneBefore) {
    if (fern_test::sanitizerHeap()) GTEST_SKIP() << "the sanitizer's allocator is not the C library's heap";
    // A harmless opener: no browser starts.
    fern_test::ScopedEnvironmentVariable opener("FERN_URL_OPENER", "true");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(fadeAroundALinkAndExit(), testing::ExitedWithCode(0), "");
}

}  // namespace
