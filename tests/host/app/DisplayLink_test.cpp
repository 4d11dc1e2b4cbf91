/*
 * Steps display links by hand or through the main run loop and counts the calls that reach their
 * targets. A link installed in the run loop is kept alive by it, so dropping one's own pointer
 * does not stop the calls; invalidate() does. The main run loop is shared by the tests, and the
 * targets refer to locals of a test, so a link must be invalidated before those locals go.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "host/app/DisplayLink.h"
#include "host/app/RunLoop.h"

namespace {

struct IntervalCase {
    int frameInterval;
    int callsPer60Refreshes;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// IntervalCase; without it a failure would show the raw bytes of the case.
void PrintTo(const IntervalCase& c, std::ostream* out) {
    *out << "interval " << c.frameInterval << " -> " << c.callsPer60Refreshes << " calls";
}

class DisplayLinkInterval : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(DisplayLinkInterval, CallsTheTargetEveryNthRefresh) {
    int calls = 0;
    auto link = host::DisplayLink::create([&](host::DisplayLink&) { ++calls; });
    link->setFrameInterval(GetParam().frameInterval);
    for (int refresh = 0; refresh < 60; ++refresh) link->step();
    EXPECT_EQ(calls, GetParam().callsPer60Refreshes);
}

// Interval 7 gives 8 calls, on refreshes 7, 14 and so on to 56, and the last four refreshes give
// none. Intervals of 0 and -3 count as 1.
INSTANTIATE_TEST_SUITE_P(Table, DisplayLinkInterval,
                         ::testing::Values(IntervalCase{1, 60}, IntervalCase{2, 30}, IntervalCase{15, 4},
                                           IntervalCase{7, 8}, IntervalCase{0, 60}, IntervalCase{-3, 60}),
                         [](const ::testing::TestParamInfo<IntervalCase>& info) {
                             // A test name may not hold a minus sign, so -3 becomes everyMinus3.
                             const int interval = info.param.frameInterval;
                             return "every" + (interval < 0 ? "Minus" + std::to_string(-interval)
                                                            : std::to_string(interval));
                         });

TEST(DisplayLink, FirstCallComesOnTheNthRefresh) {
    int calls = 0;
    auto link = host::DisplayLink::create([&](host::DisplayLink&) { ++calls; });
    link->setFrameInterval(15);
    for (int refresh = 0; refresh < 14; ++refresh) link->step();
    EXPECT_EQ(calls, 0);
    link->step();
    EXPECT_EQ(calls, 1);
}

TEST(DisplayLink, RunLoopRefreshDrivesInstalledLinksUntilInvalidated) {
    int calls = 0;
    std::weak_ptr<host::DisplayLink> weak;
    {
        auto link = host::DisplayLink::create([&](host::DisplayLink&) { ++calls; });
        link->addToRunLoop(host::RunLoop::main());
        link->addToRunLoop(host::RunLoop::main());  // once installed, twice counts once
        weak = link;
    }
    for (int refresh = 0; refresh < 3; ++refresh) host::RunLoop::main().step();
    EXPECT_EQ(calls, 3);

    // The pointer from lock() lives only to the end of this statement, so the next check sees
    // whether the run loop still holds the link.
    weak.lock()->invalidate();
    EXPECT_TRUE(weak.expired()) << "the run loop lets go of an invalidated link";
    host::RunLoop::main().refresh();
    EXPECT_EQ(calls, 3);
}

// A driver that replaces its link from inside the link's own call, as a frame that changes the
// animation interval does; exactly one link stays installed.
struct Driver {
    std::shared_ptr<host::DisplayLink> link;
    int calls = 0;
    int replaceOnCall = 0;

    void start(int interval) {
        // The old link must be invalidated before its pointer is overwritten: the run loop would
        // go on calling it beside the new one.
        if (link) link->invalidate();
        link = host::DisplayLink::create([this](host::DisplayLink&) { tick(); });
        link->setFrameInterval(interval);
        link->addToRunLoop(host::RunLoop::main());
    }
    void tick() {
        ++calls;
        if (calls == replaceOnCall) start(1);
    }
};

TEST(DisplayLink, ReplacingTheLinkInsideItsCallLeavesOneLink) {
    Driver driver;
    driver.replaceOnCall = 2;
    driver.start(1);
    driver.start(1);  // started twice: still one link
    for (int refresh = 0; refresh < 5; ++refresh) host::RunLoop::main().refresh();
    // Refreshes 1 and 2 call the old link, 3 to 5 the new one. A sixth call would mean that the
    // new link was also called in the refresh that installed it.
    EXPECT_EQ(driver.calls, 5);
    driver.link->invalidate();
}

TEST(DisplayLink, InvalidateInsideTheCallReleasesTheTargetAfterwards) {
    auto owner = std::make_shared<int>(0);
    std::weak_ptr<int> watched = owner;
    auto link = host::DisplayLink::create([owner](host::DisplayLink& self) {
        ++*owner;
        self.invalidate();
        ++*owner;  // the capture is still alive during the call
    });
    // Now the link's callback is the int's only owner, so watched expires when the callback is
    // destroyed, even though the test still holds the link.
    owner.reset();
    link->addToRunLoop(host::RunLoop::main());
    host::RunLoop::main().refresh();
    host::RunLoop::main().refresh();
    EXPECT_FALSE(link->isValid());
    EXPECT_TRUE(watched.expired());
}

}  // namespace
