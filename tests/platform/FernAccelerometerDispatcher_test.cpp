// Accelerometer samples from the motion manager reach acceleration listeners in the interface's axes.
#include <gtest/gtest.h>

#include <vector>

#include "base/Acceleration.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerAcceleration.h"
#include "host/app/Application.h"
#include "host/input/MotionManager.h"
#include "host/app/RunLoop.h"
#include "platform/Device.h"
#include "platform/ios/FernAccelerometerDispatcher.h"

using Orientation = host::Application::InterfaceOrientation;

namespace {

// Listens for acceleration events through the director's dispatcher and keeps what arrives. A
// sample passes from the motion manager to the main queue, and reaches the listener only when that
// queue is drained.
class FernAccelerometerDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatcher()->setEnabled(true);  // no GL view here, which is what enables it
        listener = fern::EventListenerAcceleration::create(
            [this](fern::Acceleration* acceleration, fern::Event*) { seen.push_back(*acceleration); });
        dispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    void TearDown() override {
        // The listener's lambda holds this fixture's address, so it must be gone before the
        // fixture is destroyed.
        dispatcher()->removeEventListener(listener);
        // The orientation is shared by the whole process and would otherwise turn the samples of
        // later tests.
        host::Application::shared().setStatusBarOrientation(Orientation::Portrait);
    }
    static fern::EventDispatcher* dispatcher() { return fern::Director::getInstance()->getEventDispatcher(); }
    static host::MotionManager& motion() {
        return FernAccelerometerDispatcher::sharedAccelerometerDispatcher()->motionManager();
    }

    fern::EventListenerAcceleration* listener = nullptr;
    // Holds copies, so the values can be checked after the dispatch has ended.
    std::vector<fern::Acceleration> seen;
};

TEST_F(FernAccelerometerDispatcherTest, SamplesAreTurnedByTheStatusBarsOrientation) {
    // Each row gives the expected result for the sample x = 1, y = 2. Upside down negates both,
    // LandscapeRight gives (-y, x) = (-2, 1), and LandscapeLeft gives (y, -x) = (2, -1). Because x
    // and y differ, a swapped axis shows as well as a wrong sign.
    struct Case {
        Orientation orientation;
        double x, y;
    } cases[] = {
        {Orientation::Portrait, 1, 2},
        {Orientation::PortraitUpsideDown, -1, -2},
        {Orientation::LandscapeRight, -2, 1},
        {Orientation::LandscapeLeft, 2, -1},
    };
    fern::Device::setAccelerometerEnabled(true);
    for (const Case& c : cases) {
        seen.clear();
        host::Application::shared().setStatusBarOrientation(c.orientation);
        motion().deliver({1, 2, -1, 42});
        // Delivery only queues the sample, so without this drain the listener would have seen
        // nothing yet.
        host::RunLoop::main().drainMainQueue();
        ASSERT_EQ(seen.size(), 1u) << int(c.orientation);
        EXPECT_EQ(seen[0].x, c.x) << int(c.orientation);
        EXPECT_EQ(seen[0].y, c.y) << int(c.orientation);
        EXPECT_EQ(seen[0].z, -1);
        EXPECT_EQ(seen[0].timestamp, 42);
    }
}

TEST_F(FernAccelerometerDispatcherTest, OnlyEnabledUpdatesDeliverAtTheSetInterval) {
    EXPECT_DOUBLE_EQ(motion().accelerometerUpdateInterval(), 0.02);
    fern::Device::setAccelerometerInterval(0.1f);
    // The interval is passed as a float, and 0.1f widened to double is slightly more than 0.1,
    // hence the tolerance.
    EXPECT_NEAR(motion().accelerometerUpdateInterval(), 0.1, 1e-7);

    motion().deliver({1, 1, 1, 0});
    host::RunLoop::main().drainMainQueue();
    EXPECT_TRUE(seen.empty()) << "not enabled";

    fern::Device::setAccelerometerEnabled(true);
    motion().deliver({1, 1, 1, 0});
    // The stop falls between queueing and draining on purpose: the enabled state has to count when
    // the queued sample runs, not just when it was delivered.
    fern::Device::setAccelerometerEnabled(false);
    host::RunLoop::main().drainMainQueue();
    EXPECT_TRUE(seen.empty()) << "a sample queued before the stop is dropped";
}

TEST_F(FernAccelerometerDispatcherTest, AnUnknownOrientationIsReadAsPortraitWithALogLine) {
    fern::Device::setAccelerometerEnabled(true);
    // The value 7 matches none of the four orientations in the table above, so x and y must come
    // through unturned.
    host::Application::shared().setStatusBarOrientation(static_cast<Orientation>(7));
    testing::internal::CaptureStderr();
    motion().deliver({1, 2, -1, 42});
    host::RunLoop::main().drainMainQueue();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("unknow orientation"), std::string::npos);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].x, 1);
    EXPECT_EQ(seen[0].y, 2);
}

}  // namespace
