/*
 * Checks how a GL view fits a design canvas into a frame and how finger positions on that frame
 * reach touch listeners in canvas units. The size tests set a frame size, then a design size with
 * a policy, and read back the scale, viewport and visible area derived from the two. The touch
 * tests call the view's touch handlers directly and record what comes out of the director's event
 * dispatcher. The view is made afresh for each test, while the director, its dispatcher and the
 * touch slots belong to the process. The frame has to come first throughout: setting it overwrites
 * the design size, and without one nothing is derived.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Touch.h"
#include "platform/GLView.h"
#include "scene/Camera.h"

using fern::EventTouch;
using fern::GLView;
using fern::ResolutionPolicy;

namespace {

// Gives the base class's overrides trivial bodies, so the sizes and touches can be tested with no
// window and no buffers to swap.
class PlainGLView : public GLView {
public:
    PlainGLView() = default;
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// One row of the policy table. The rows are brace-initialised by position, so a field added or
// moved here shifts the values of each row below. The frame, design and policy are the input; the
// fields from expectedDesign on are what the view must answer.
struct PolicyCase {
    const char* name;
    ResolutionPolicy policy;
    fern::Size frame;
    fern::Size design;
    // Differs from design under the fixed policies, which keep one side and stretch the other to
    // fill the frame: 320 x 480 in a 640 x 1136 frame has scale 640 / 320 = 2, so the height
    // becomes 1136 / 2 = 568.
    fern::Size expectedDesign;
    float scaleX, scaleY;
    // In frame pixels. The origin is negative where the scaled canvas is larger than the frame:
    // NoBorder takes the larger scale, 2208 / 960 = 2.3, so the canvas is 640 * 2.3 = 1472 wide
    // and starts at (1242 - 1472) / 2 = -115.
    fern::Rect viewport;
    // In design units, the part of the canvas that the frame shows. For NoBorder that is 1242 /
    // 2.3 = 540 of the 640 units, which leaves (640 - 540) / 2 = 50 cut off on the left as the
    // visible origin.
    fern::Size visibleSize;
    fern::Vec2 visibleOrigin;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const PolicyCase& c, std::ostream* os) {
    *os << c.name;
}

class ResolutionPolicyTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(ResolutionPolicyTest, ScalesViewportAndVisibleArea) {
    const PolicyCase& c = GetParam();
    PlainGLView view;
    // The frame must be set before the design size, because setFrameSize also replaces the design
    // size and recomputes neither scale nor viewport.
    view.setFrameSize(c.frame.width, c.frame.height);
    view.setDesignResolutionSize(c.design.width, c.design.height, c.policy);

    // Scales such as 2.3 have no exact float value, so the products and quotients built on them
    // are compared with a margin.
    constexpr float kTolerance = 1e-3f;
    EXPECT_NEAR(view.getScaleX(), c.scaleX, kTolerance);
    EXPECT_NEAR(view.getScaleY(), c.scaleY, kTolerance);
    // Compared exactly, since the expected sides are whole numbers. FixedWidthRoundsUp depends on
    // it: 1334 / 1.171875 is about 1138.35 and must come back as 1139. The viewport is then 1139 *
    // 1.171875 = 1334.765625 high, a little more than the frame, which puts its origin at
    // -0.3828125.
    EXPECT_EQ(view.getDesignResolutionSize().width, c.expectedDesign.width);
    EXPECT_EQ(view.getDesignResolutionSize().height, c.expectedDesign.height);
    const fern::Rect& viewport = view.getViewPortRect();
    EXPECT_NEAR(viewport.origin.x, c.viewport.origin.x, kTolerance);
    EXPECT_NEAR(viewport.origin.y, c.viewport.origin.y, kTolerance);
    EXPECT_NEAR(viewport.size.width, c.viewport.size.width, kTolerance);
    EXPECT_NEAR(viewport.size.height, c.viewport.size.height, kTolerance);
    EXPECT_NEAR(view.getVisibleSize().width, c.visibleSize.width, kTolerance);
    EXPECT_NEAR(view.getVisibleSize().height, c.visibleSize.height, kTolerance);
    EXPECT_NEAR(view.getVisibleOrigin().x, c.visibleOrigin.x, kTolerance);
    EXPECT_NEAR(view.getVisibleOrigin().y, c.visibleOrigin.y, kTolerance);
    // The director takes the (possibly adjusted) design size as its window size.
    EXPECT_EQ(fern::Director::getInstance()->getWinSize().width, c.expectedDesign.width);
    EXPECT_EQ(fern::Director::getInstance()->getWinSize().height, c.expectedDesign.height);
}

INSTANTIATE_TEST_SUITE_P(Policies, ResolutionPolicyTest,
                         ::testing::Values(PolicyCase{"ShowAll",
                                                      ResolutionPolicy::SHOW_ALL,
                                                      {1242, 2208},
                                                      {640, 960},
                                                      {640, 960},
                                                      1.940625f,
                                                      1.940625f,
                                                      {0, 172.5f, 1242, 1863},
                                                      {640, 960},
                                                      {0, 0}},
                                           PolicyCase{"NoBorder",
                                                      ResolutionPolicy::NO_BORDER,
                                                      {1242, 2208},
                                                      {640, 960},
                                                      {640, 960},
                                                      2.3f,
                                                      2.3f,
                                                      {-115, 0, 1472, 2208},
                                                      {540, 960},
                                                      {50, 0}},
                                           PolicyCase{"ExactFit",
                                                      ResolutionPolicy::EXACT_FIT,
                                                      {1242, 2208},
                                                      {640, 960},
                                                      {640, 960},
                                                      1.940625f,
                                                      2.3f,
                                                      {0, 0, 1242, 2208},
                                                      {640, 960},
                                                      {0, 0}},
                                           PolicyCase{"Unknown",
                                                      ResolutionPolicy::UNKNOWN,
                                                      {1242, 2208},
                                                      {640, 960},
                                                      {640, 960},
                                                      1.940625f,
                                                      2.3f,
                                                      {0, 0, 1242, 2208},
                                                      {640, 960},
                                                      {0, 0}},
                                           PolicyCase{"FixedWidth",
                                                      ResolutionPolicy::FIXED_WIDTH,
                                                      {640, 1136},
                                                      {320, 480},
                                                      {320, 568},
                                                      2,
                                                      2,
                                                      {0, 0, 640, 1136},
                                                      {320, 568},
                                                      {0, 0}},
                                           PolicyCase{"FixedWidthRoundsUp",
                                                      ResolutionPolicy::FIXED_WIDTH,
                                                      {750, 1334},
                                                      {640, 960},
                                                      {640, 1139},
                                                      1.171875f,
                                                      1.171875f,
                                                      {0, -0.3828125f, 750, 1334.765625f},
                                                      {640, 1139},
                                                      {0, 0}},
                                           PolicyCase{"FixedHeight",
                                                      ResolutionPolicy::FIXED_HEIGHT,
                                                      {1136, 640},
                                                      {480, 320},
                                                      {568, 320},
                                                      2,
                                                      2,
                                                      {0, 0, 1136, 640},
                                                      {568, 320},
                                                      {0, 0}}),
                         [](const ::testing::TestParamInfo<PolicyCase>& info) {
                             // The name becomes part of the test's name, so it must be unique
                             // among the rows and hold nothing but letters and digits.
                             return std::string(info.param.name);
                         });

TEST(GLViewTest, ZeroSizesChangeNothing) {
    PlainGLView view;
    // No frame yet: the design size is kept but nothing is derived from it.
    view.setDesignResolutionSize(640, 960, ResolutionPolicy::SHOW_ALL);
    // Still the starting values: a scale of 1 and an empty viewport.
    EXPECT_EQ(view.getScaleX(), 1.0f);
    EXPECT_TRUE(view.getViewPortRect().equals(fern::Rect::ZERO));

    view.setFrameSize(1242, 2208);
    view.setDesignResolutionSize(640, 960, ResolutionPolicy::SHOW_ALL);
    // A copy, so the comparison below is with the rectangle as it stood before the two calls that
    // must be ignored.
    const fern::Rect viewport = view.getViewPortRect();
    // One zero side is enough for the whole call to be dropped. Neither the policy nor the side
    // that is not zero is taken over, so the view still answers SHOW_ALL and a width of 640.
    view.setDesignResolutionSize(0, 480, ResolutionPolicy::EXACT_FIT);
    view.setDesignResolutionSize(320, 0, ResolutionPolicy::EXACT_FIT);
    EXPECT_EQ(view.getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
    EXPECT_TRUE(view.getViewPortRect().equals(viewport));
    EXPECT_EQ(view.getDesignResolutionSize().width, 640);
}

// After a change of frame the scale and viewport are those of the old frame until
// setDesignResolutionSize is called again. Here 1.940625 and 172.5 still belong to 1242 x 2208,
// although the frame and the design size already read 640 x 1136.
TEST(GLViewTest, SetFrameSizeAlsoSetsDesignSizeWithoutRecomputing) {
    PlainGLView view;
    view.setFrameSize(1242, 2208);
    view.setDesignResolutionSize(640, 960, ResolutionPolicy::SHOW_ALL);
    view.setFrameSize(640, 1136);
    EXPECT_EQ(view.getFrameSize().width, 640);
    EXPECT_EQ(view.getDesignResolutionSize().height, 1136);
    EXPECT_NEAR(view.getScaleX(), 1.940625f, 1e-5f);
    EXPECT_NEAR(view.getViewPortRect().origin.y, 172.5f, 1e-3f);
}

TEST(GLViewTest, ViewportInPointsBecomesTheCamerasDefaultViewportInPixels) {
    PlainGLView view;
    view.setFrameSize(1242, 2208);
    view.setDesignResolutionSize(640, 960, ResolutionPolicy::NO_BORDER);
    view.setViewPortInPoints(10, 20, 100, 50);
    // The camera's default viewport is a static member, so the call on the view is observed here
    // without a camera being made.
    const auto& vp = fern::Camera::_defaultViewport;
    // Points are scaled and then shifted by the viewport's origin: 10 * 2.3 - 115 = -92 across.
    // The origin's y is 0 under this policy, so the bottom is just 20 * 2.3 = 46. Width and height
    // are scaled without a shift.
    EXPECT_NEAR(vp._left, 10 * 2.3f - 115, 1e-3f);
    EXPECT_NEAR(vp._bottom, 20 * 2.3f, 1e-3f);
    EXPECT_NEAR(vp._width, 230, 1e-3f);
    EXPECT_NEAR(vp._height, 115, 1e-3f);
}

// On a stretched canvas the axes scale apart: every phase of a touch divides x by the x scale and y by the y
// scale.
TEST(GLViewTouchTest, EveryPhaseConvertsByBothScalesOnAStretchedCanvas) {
    PlainGLView view;
    // 1000 / 500 = 2 and 3000 / 500 = 6. The canvas fills the frame exactly, so the viewport
    // starts at zero and a position is converted by division alone.
    view.setFrameSize(1000, 3000);
    view.setDesignResolutionSize(500, 500, ResolutionPolicy::EXACT_FIT);
    ASSERT_EQ(view.getScaleX(), 2);
    ASSERT_EQ(view.getScaleY(), 6);

    fern::Director* director = fern::Director::getInstance();
    fern::EventDispatcher* dispatcher = director->getEventDispatcher();
    // This test hands the director no GL view, so the dispatcher has to be switched on by hand.
    dispatcher->setEnabled(true);
    std::vector<std::pair<EventTouch::EventCode, fern::Vec2>> seen;
    auto* listener = fern::EventListenerTouchAllAtOnce::create();
    // However the test ends, its fingers are lifted (the touch slots are the process's), the listener goes
    // and the dispatcher is left as the director leaves it: on only once it has a GL view.
    const intptr_t fingers[] = {0x51, 0x52};
    // Must stay declared after the view, the recorded list and the listener. Locals are destroyed
    // in reverse order, so the cancel sent from the destructor still finds the view alive and a
    // callback can still append to the list.
    struct Cleanup {
        GLView& view;
        const intptr_t* fingers;
        fern::EventDispatcher* dispatcher;
        fern::EventListener* listener;
        bool enabled;
        ~Cleanup() {
            // The same two zeros serve as the x and the y positions of both fingers. A finger
            // already lifted by then is unknown to the view, and cancelling it dispatches nothing.
            const float zero[2] = {};
            view.handleTouchesCancel(2, fingers, zero, zero);
            dispatcher->removeEventListener(listener);
            dispatcher->setEnabled(enabled);
        }
    } cleanup{view, fingers, dispatcher, listener, director->getOpenGLView() != nullptr};
    // Builds the callback for one phase. The inner lambda copies the code and refers to the list,
    // so it does not depend on this outer lambda later. Reading the first touch is enough because
    // the loop below sends one finger at a time.
    auto record = [&seen](EventTouch::EventCode code) {
        return [&seen, code](const std::vector<fern::Touch*>& touches, fern::Event*) {
            seen.emplace_back(code, touches[0]->getLocationInView());
        };
    };
    listener->onTouchesBegan = record(EventTouch::EventCode::BEGAN);
    listener->onTouchesMoved = record(EventTouch::EventCode::MOVED);
    listener->onTouchesEnded = record(EventTouch::EventCode::ENDED);
    listener->onTouchesCancelled = record(EventTouch::EventCode::CANCELLED);
    dispatcher->addEventListenerWithFixedPriority(listener, 1);

    using Handler = void (GLView::*)(int, const intptr_t[], const float[], const float[]);
    // Two fingers are needed to cover the four handlers, as a touch finishes by either an end or a
    // cancel: the first begins, moves and ends, the second begins and is cancelled.
    const struct {
        Handler handler;
        intptr_t finger;
        float x, y;
        EventTouch::EventCode code;
    } phases[] = {
        {&GLView::handleTouchesBegin, fingers[0], 200, 600, EventTouch::EventCode::BEGAN},
        {&GLView::handleTouchesMove, fingers[0], 400, 1200, EventTouch::EventCode::MOVED},
        {&GLView::handleTouchesEnd, fingers[0], 600, 1800, EventTouch::EventCode::ENDED},
        {&GLView::handleTouchesBegin, fingers[1], 800, 2400, EventTouch::EventCode::BEGAN},
        {&GLView::handleTouchesCancel, fingers[1], 200, 2400, EventTouch::EventCode::CANCELLED},
    };
    for (const auto& phase : phases) {
        seen.clear();
        (view.*phase.handler)(1, &phase.finger, &phase.x, &phase.y);
        // Fatal, because the next lines read the first element.
        ASSERT_EQ(seen.size(), 1u) << int(phase.code);
        EXPECT_EQ(seen[0].first, phase.code);
        // The quotients are whole numbers, so exact comparison holds: 400 / 2 = 200 and 1200 / 6 =
        // 200 for the move. Using the x scale for y would give 600 instead.
        EXPECT_EQ(seen[0].second, fern::Vec2(phase.x / 2, phase.y / 6)) << int(phase.code);
    }
}

// Records every touch phase the dispatcher delivers.
class TouchRoutingTest : public ::testing::Test {
protected:
    // One callback's worth of touches, with ids and locations running in parallel. The ids are the
    // slot numbers the view assigned, not the finger ids passed to its handlers.
    struct Delivery {
        EventTouch::EventCode code;
        std::vector<int> ids;
        std::vector<fern::Vec2> locations;
    };

    // With SHOW_ALL the scale is 1.940625 on both axes and the viewport starts 172.5 pixels down
    // the frame, the numbers the position tests below work with.
    void SetUp() override {
        view.setFrameSize(1242, 2208);
        view.setDesignResolutionSize(640, 960, ResolutionPolicy::SHOW_ALL);
        fern::EventDispatcher* dispatcher = fern::Director::getInstance()->getEventDispatcher();
        dispatcher->setEnabled(true);
        auto* listener = fern::EventListenerTouchAllAtOnce::create();
        auto record = [this](EventTouch::EventCode code) {
            return [this, code](const std::vector<fern::Touch*>& touches, fern::Event*) {
                Delivery delivery{code, {}, {}};
                for (fern::Touch* touch : touches) {
                    delivery.ids.push_back(touch->getID());
                    delivery.locations.push_back(touch->getLocationInView());
                }
                // One entry per callback rather than per touch, so a test can tell a batch of
                // fingers from several single deliveries.
                deliveries.push_back(delivery);
            };
        };
        listener->onTouchesBegan = record(EventTouch::EventCode::BEGAN);
        listener->onTouchesMoved = record(EventTouch::EventCode::MOVED);
        listener->onTouchesEnded = record(EventTouch::EventCode::ENDED);
        listener->onTouchesCancelled = record(EventTouch::EventCode::CANCELLED);
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
    }

    void begin(std::vector<intptr_t> ids) { send(&GLView::handleTouchesBegin, ids); }
    void move(std::vector<intptr_t> ids) { send(&GLView::handleTouchesMove, ids); }
    void end(std::vector<intptr_t> ids) { send(&GLView::handleTouchesEnd, ids); }
    void cancel(std::vector<intptr_t> ids) { send(&GLView::handleTouchesCancel, ids); }

    // Puts all the fingers on the viewport's corner, (0, 172.5) in the frame. Both position arrays
    // are as long as the id list, since the handler is told that one count for the three of them.
    void send(void (GLView::*handler)(int, const intptr_t[], const float[], const float[]),
              const std::vector<intptr_t>& ids) {
        const std::vector<float> xs(ids.size(), 0.0f);
        const std::vector<float> ys(ids.size(), 172.5f);
        (view.*handler)(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }

    PlainGLView view;
    std::vector<Delivery> deliveries;
};

TEST_F(TouchRoutingTest, FifteenSlotsLowestFreeFirst) {
    std::vector<intptr_t> fingers;
    // Sixteen fingers, 100 to 115, one more than there are slots.
    for (intptr_t finger = 100; finger < 116; ++finger) fingers.push_back(finger);
    begin(fingers);
    ASSERT_EQ(deliveries.size(), 1u);
    ASSERT_EQ(deliveries[0].ids.size(), 15u);
    // Slots are given out in the order of the batch: finger 100 gets 0 and finger 114 gets 14.
    for (int slot = 0; slot < 15; ++slot) EXPECT_EQ(deliveries[0].ids[slot], slot);

    // The sixteenth finger never got a slot: its moves and ends are ignored.
    move({115});
    end({115});
    EXPECT_EQ(deliveries.size(), 1u);

    // Finger 103 was the fourth of the batch and so holds slot 3. Ending it leaves that as the
    // single free slot, which the next new finger, 200, must receive.
    end({103});
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[1].code, EventTouch::EventCode::ENDED);
    EXPECT_EQ(deliveries[1].ids, std::vector<int>{3});

    begin({200});
    ASSERT_EQ(deliveries.size(), 3u);
    EXPECT_EQ(deliveries[2].ids, std::vector<int>{3});
}

TEST_F(TouchRoutingTest, RepeatedBeginAndUnknownIdsDispatchNothing) {
    begin({7});
    begin({7});
    move({8});
    end({8});
    cancel({8});
    // The one delivery is the first begin of finger 7; the four calls after it added nothing.
    EXPECT_EQ(deliveries.size(), 1u);
    cancel({7});
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[1].code, EventTouch::EventCode::CANCELLED);
    // The slot is free again.
    begin({9});
    EXPECT_EQ(deliveries.back().ids, std::vector<int>{0});
}

TEST_F(TouchRoutingTest, ViewportCornerIsDesignOrigin) {
    begin({1});
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_NEAR(deliveries[0].locations[0].x, 0.0f, 1e-4f);
    EXPECT_NEAR(deliveries[0].locations[0].y, 0.0f, 1e-4f);

    // Calls the handler directly because send() fixes the position. The opposite corner of the
    // viewport converts to the full design size: 1242 / 1.940625 = 640 and (2035.5 - 172.5) /
    // 1.940625 = 960.
    const intptr_t id = 1;
    const float x = 1242;
    const float y = 172.5f + 1863;
    view.handleTouchesMove(1, &id, &x, &y);
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_NEAR(deliveries[1].locations[0].x, 640.0f, 1e-3f);
    EXPECT_NEAR(deliveries[1].locations[0].y, 960.0f, 1e-3f);
}

TEST_F(TouchRoutingTest, EndedTouchCarriesFinalPositionAndOutlivesOnlyIfRetained) {
    fern::Touch* kept = nullptr;
    auto* keeper = fern::EventListenerTouchAllAtOnce::create();
    keeper->onTouchesEnded = [&kept](const std::vector<fern::Touch*>& touches, fern::Event*) {
        // The touch must be retained inside the callback, since the view gives up its own
        // reference once the end has been handled.
        kept = touches[0];
        kept->retain();
    };
    fern::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(keeper, 2);

    begin({5});
    const intptr_t id = 5;
    // The middle of the viewport: 621 / 1.940625 = 320 and (1104 - 172.5) / 1.940625 = 480. The
    // touch began at the corner and no move was sent, so these values can come from nothing but
    // the end event.
    const float x = 1242 / 2.0f;
    const float y = 172.5f + 1863 / 2.0f;
    view.handleTouchesEnd(1, &id, &x, &y);
    ASSERT_NE(kept, nullptr);
    // The count of 1 is the reference taken in the callback. The view holds none any more, so the
    // release below destroys the touch.
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_NEAR(kept->getLocationInView().x, 320.0f, 1e-3f);
    EXPECT_NEAR(kept->getLocationInView().y, 480.0f, 1e-3f);
    kept->release();
}

}  // namespace
