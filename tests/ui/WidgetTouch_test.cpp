// Touches reach widgets through the director's event dispatcher, as the GL view sends them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WidgetTestKit.h"
#include "base/EventListenerTouch.h"
#include "scene/Camera.h"
#include "ui/Layout.h"

using fern::Camera;
using fern::Node;
using fern::Size;
using fern::Vec2;
using fern::ui::Layout;
using fern::ui::Widget;
using fern_test::ProbeWidget;

namespace {

using Type = Widget::TouchEventType;
using Types = std::vector<Type>;
using Strings = std::vector<std::string>;

// A 100 x 50 widget centred on (200, 200): it covers x 150..250 and y 175..225.
class WidgetTouchTest : public fern_test::WidgetSceneTest {
protected:
    // The widget is in the pool and held by its parent, so callers release nothing. The position
    // is in the parent's coordinates; the place given above holds when the parent's origin is the
    // scene's.
    ProbeWidget* makeWidget(Node* parent, const Vec2& position = Vec2(200, 200)) {
        ProbeWidget* widget = ProbeWidget::create();
        widget->setContentSize(Size(100, 50));
        widget->setPosition(position);
        widget->setTouchEnabled(true);
        record(widget);
        parent->addChild(widget);
        // Init has already reported "normal". Clearing last leaves a test with just the hooks its
        // own steps cause.
        widget->hooks.clear();
        return widget;
    }

    // Both callbacks write to the fixture, so two widgets made by makeWidget share one log. A test
    // that must tell them apart gives one of them another listener.
    void record(ProbeWidget* widget) {
        widget->addTouchEventListener([this](fern::Ref*, Type type) { events.push_back(type); });
        widget->setClickCallback([this](fern::Ref*) { ++clicks; });
    }

    struct Step {
        Code code;
        float x, y;
    };
    // The steps go out in order with the same finger, and dispatching is done when touch returns,
    // so results can be checked right after.
    void play(const std::vector<Step>& steps) {
        for (const Step& step : steps) touch(step.code, step.x, step.y);
    }

    // Not tied to a widget: it outlives the ones it recorded, so a test that loops over cases has
    // to clear it between them.
    Types events;
    int clicks = 0;
};

TEST_F(WidgetTouchTest, ScriptedTouchesGiveTheirEventsClicksAndPressStates) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Types events;
        int clicks;
        Strings hooks;
    };
    // What counts is where the touch ends: released outside it gives CANCELED and no click,
    // released inside ENDED and one click. Hooks follow crossings and not moves, so sliding off
    // and back gives pressed, normal, pressed, normal, while a move inside adds none. The last
    // case starts at x 251, one past the right edge at 250.
    const Case cases[] = {
        {"tap",
         {{Code::BEGAN, 210, 205}, {Code::ENDED, 210, 205}},
         {Type::BEGAN, Type::ENDED},
         1,
         {"pressed", "normal"}},
        {"slide off and release outside",
         {{Code::BEGAN, 210, 205}, {Code::MOVED, 400, 400}, {Code::ENDED, 400, 400}},
         {Type::BEGAN, Type::MOVED, Type::CANCELED},
         0,
         {"pressed", "normal"}},
        {"slide off and back",
         {{Code::BEGAN, 210, 205}, {Code::MOVED, 400, 400}, {Code::MOVED, 240, 220}, {Code::ENDED, 240, 220}},
         {Type::BEGAN, Type::MOVED, Type::MOVED, Type::ENDED},
         1,
         {"pressed", "normal", "pressed", "normal"}},
        {"moves inside",
         {{Code::BEGAN, 160, 180}, {Code::MOVED, 170, 190}, {Code::ENDED, 170, 190}},
         {Type::BEGAN, Type::MOVED, Type::ENDED},
         1,
         {"pressed", "normal"}},
        {"cancelled",
         {{Code::BEGAN, 210, 205}, {Code::CANCELLED, 210, 205}},
         {Type::BEGAN, Type::CANCELED},
         0,
         {"pressed", "normal"}},
        {"outside", {{Code::BEGAN, 251, 205}, {Code::ENDED, 251, 205}}, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        clicks = 0;
        touchesBehind = 0;
        // Takes away the previous widget together with the node behind it, whose listener would
        // otherwise count touches as well.
        scene->removeAllChildren();
        // The node goes in at order -10, behind the widget, so the widget is offered each touch
        // first.
        addListenerBehind();
        ProbeWidget* widget = makeWidget(scene);

        play(c.steps);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(widget->hooks, c.hooks);
        EXPECT_FALSE(widget->isHighlighted());
        // A claimed touch is swallowed: the listener behind sees only the touches the widget refused.
        EXPECT_EQ(touchesBehind, c.events.empty() ? 1 : 0);
    }
}

TEST_F(WidgetTouchTest, TouchPositionsAreKeptInGLCoordinates) {
    ProbeWidget* widget = makeWidget(scene);
    // The finger carries 960 - 205 = 755, measured from the top; the widget has to report 205
    // again. No end is sent, so the highlight and the hitting camera can be read while the touch
    // is held.
    touch(Code::BEGAN, 210, 205);
    EXPECT_NEAR(widget->getTouchBeganPosition().x, 210, 1e-3);
    EXPECT_NEAR(widget->getTouchBeganPosition().y, 205, 1e-3);
    EXPECT_TRUE(widget->isHighlighted());
    EXPECT_EQ(widget->hittingCamera(), scene->getDefaultCamera());
    EXPECT_TRUE(widget->isSwallowTouches());
}

TEST_F(WidgetTouchTest, TouchesPassOnWhenTheWidgetCannotBeHit) {
    // scene -> outer widget -> plain node -> widget; a listener behind all of them.
    struct Case {
        const char* name;
        // Runs on the finished tree, after makeWidget has enabled touch, so that what it switches
        // off stays off.
        std::function<void(Widget* outer, Node* plain, ProbeWidget* widget)> arrange;
    };
    // The tap at (200, 200) is the middle of the widget, so without the arranged change it would
    // be claimed. The outer widget's state counts although a plain node stands between the two.
    const Case cases[] = {
        {"disabled", [](Widget*, Node*, ProbeWidget* widget) { widget->setEnabled(false); }},
        {"invisible", [](Widget*, Node*, ProbeWidget* widget) { widget->setVisible(false); }},
        {"invisible plain parent", [](Widget*, Node* plain, ProbeWidget*) { plain->setVisible(false); }},
        {"invisible outer widget", [](Widget* outer, Node*, ProbeWidget*) { outer->setVisible(false); }},
        {"disabled outer widget", [](Widget* outer, Node*, ProbeWidget*) { outer->setEnabled(false); }},
        {"zero size", [](Widget*, Node*, ProbeWidget* widget) { widget->setContentSize(Size::ZERO); }},
        {"touch disabled", [](Widget*, Node*, ProbeWidget* widget) { widget->setTouchEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        touchesBehind = 0;
        scene->removeAllChildren();
        addListenerBehind();
        Widget* outer = Widget::create();
        // Puts the outer widget's lower left corner at the scene's origin. With a centred anchor
        // its children would start at (-320, -480), and the tap would miss the widget in each case
        // for the wrong reason.
        outer->setAnchorPoint(Vec2::ZERO);
        outer->setContentSize(Size(640, 960));
        scene->addChild(outer);
        auto* plain = new Node();
        outer->addChild(plain);
        // Gives up the reference from new; the parent's own reference keeps the node alive.
        plain->release();
        ProbeWidget* widget = makeWidget(plain);

        c.arrange(outer, plain, widget);
        touch(Code::BEGAN, 200, 200);
        touch(Code::ENDED, 200, 200);
        EXPECT_EQ(events, Types{});
        EXPECT_EQ(touchesBehind, 1);
    }
}

TEST_F(WidgetTouchTest, TheFrontWidgetSwallowsWhatTheWidgetBehindWouldTake) {
    ProbeWidget* back = makeWidget(scene);
    Types backEvents;
    // Replaces the shared recorder that makeWidget installed, so from here events holds what the
    // front widget hears.
    back->addTouchEventListener([&](fern::Ref*, Type type) { backEvents.push_back(type); });
    // It covers x 170..270, so both widgets contain (200, 200). Added later at the same order, it
    // lies in front.
    ProbeWidget* front = makeWidget(scene, Vec2(220, 200));

    touch(Code::BEGAN, 200, 200);
    touch(Code::ENDED, 200, 200);
    EXPECT_EQ(events, (Types{Type::BEGAN, Type::ENDED}));
    EXPECT_EQ(backEvents, Types{});

    events.clear();
    // A disabled widget refuses the touch instead of swallowing it, and the same tap now reaches
    // the one behind.
    front->setEnabled(false);
    touch(Code::BEGAN, 200, 200);
    touch(Code::ENDED, 200, 200);
    EXPECT_EQ(events, Types{});
    EXPECT_EQ(backEvents, (Types{Type::BEGAN, Type::ENDED}));
}

TEST_F(WidgetTouchTest, AnEnabledWidgetThatIsNotBrightStillClaimsAndShowsDisabled) {
    ProbeWidget* widget = makeWidget(scene);
    widget->setBright(false);
    // Drops the hooks from setup and from setBright itself, leaving those of the touch.
    widget->hooks.clear();

    touch(Code::BEGAN, 200, 200);
    touch(Code::MOVED, 400, 400);
    touch(Code::ENDED, 400, 400);
    EXPECT_EQ(events, (Types{Type::BEGAN, Type::MOVED, Type::CANCELED}));
    // Three steps give three disabled hooks and no pressed or normal. A bright widget on the same
    // path gives just pressed and normal, as repeated states are not filtered out here.
    EXPECT_EQ(widget->hooks, (Strings{"disabled", "disabled", "disabled"}));

    widget->setBright(true);
    EXPECT_EQ(widget->hooks.back(), "normal");
    EXPECT_EQ(widget->brightStyle(), Widget::BrightStyle::NORMAL);
}

TEST_F(WidgetTouchTest, StateChangesReachTheHooks) {
    ProbeWidget* widget = ProbeWidget::create();
    // Init shows the normal state whatever the style was.
    EXPECT_EQ(widget->hooks, Strings{"normal"});
    EXPECT_EQ(widget->brightStyle(), Widget::BrightStyle::NORMAL);

    widget->hooks.clear();
    widget->setHighlighted(true);
    widget->setHighlighted(true);  // already HIGHLIGHT: no hook
    widget->setHighlighted(false);
    // Shows the disabled state, and highlighting while disabled shows it once more instead of
    // pressed. Enabling then ends in normal even though a highlight was asked for in between, so
    // the six calls give five hooks.
    widget->setEnabled(false);
    widget->setHighlighted(true);
    widget->setEnabled(true);
    EXPECT_EQ(widget->hooks, (Strings{"pressed", "normal", "disabled", "disabled", "normal"}));
    EXPECT_TRUE(widget->isEnabled());
    EXPECT_TRUE(widget->isBright());
}

// The widget still covers x 150..250, so (160, 200) lies on it but left of the layout's edge at
// 175. That point tells whether clipping took part.
TEST_F(WidgetTouchTest, ClippingLayoutsBoundWhereTheirWidgetsCanBeTouched) {
    // A 50 x 50 layout from (175, 180) to (225, 230) holds the widget at the same place as ever.
    struct Case {
        const char* name;
        bool clipping;
        bool nested;        // a second, non-clipping layout between the clipping one and the widget
        bool plainBetween;  // a plain node between the layout and the widget: clipping no longer seen
        Vec2 point;
        bool claimed;
    };
    const Case cases[] = {
        {"inside both", true, false, false, {200, 200}, true},
        {"inside the widget only", true, false, false, {160, 200}, false},
        {"clipping off", false, false, false, {160, 200}, true},
        {"through a layout that does not clip", true, true, false, {160, 200}, false},
        {"through a layout that does not clip, inside", true, true, false, {200, 200}, true},
        {"behind a plain node", true, false, true, {160, 200}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        scene->removeAllChildren();
        Layout* layout = Layout::create();
        layout->setContentSize(Size(50, 50));
        layout->setPosition(Vec2(175, 180));
        layout->setClippingEnabled(c.clipping);
        scene->addChild(layout);
        Node* parent = layout;
        if (c.nested) {
            Layout* inner = Layout::create();
            // The inner layout has the same size and sits at the outer one's origin, so the widget
            // keeps its place and the search for a clipping parent has one more level to climb.
            inner->setContentSize(Size(50, 50));
            layout->addChild(inner);
            parent = inner;
        }
        if (c.plainBetween) {
            auto* plain = new Node();
            parent->addChild(plain);
            plain->release();
            parent = plain;
        }
        // In the layout's coordinates: (175, 180) + (25, 20) puts the centre at (200, 200) again.
        ProbeWidget* widget = makeWidget(parent, Vec2(25, 20));

        touch(Code::BEGAN, c.point.x, c.point.y);
        touch(Code::ENDED, c.point.x, c.point.y);
        EXPECT_EQ(!events.empty(), c.claimed);
        // The flag tells whether a clipping layout was found above the widget, not whether the
        // touch was accepted: it is set for the refused point too. A plain node in between ends
        // the search.
        EXPECT_EQ(widget->affectedByClipping(), c.clipping && !c.plainBetween);
    }
}

TEST_F(WidgetTouchTest, TheHitTestLooksThroughTheCameraThatOffersTheTouch) {
    // A second camera, shifted 100 to the right, is the only one that sees the widget: on screen the widget
    // lies 100 to the left of its place in the world.
    Camera* camera = Camera::create();
    camera->setCameraFlag(fern::CameraFlag::USER1);
    // Starts from the default camera's position so that the two differ in x alone.
    camera->setPosition3D(scene->getDefaultCamera()->getPosition3D() + fern::Vec3(100, 0, 0));
    scene->addChild(camera);
    ProbeWidget* widget = makeWidget(scene);
    // Takes the widget out of the default camera's view, which would otherwise claim the touch at
    // (210, 205) as well.
    widget->setCameraMask(static_cast<uint16_t>(fern::CameraFlag::USER1));

    touch(Code::BEGAN, 210, 205);  // where the widget is in the world, not on screen
    touch(Code::ENDED, 210, 205);
    EXPECT_EQ(events, Types{});

    // Screen x 110 is 110 + 100 = 210 in the world, inside the widget. The touch before it, at
    // 210, looked at world x 310 and missed.
    touch(Code::BEGAN, 110, 205);
    EXPECT_EQ(widget->hittingCamera(), camera);
    // Moves are tested through the same camera.
    touch(Code::MOVED, 145, 205);
    // Screen x 145 is world x 245, still inside 150..250. Tested through the default camera, 145
    // would lie outside and the highlight would be gone.
    EXPECT_TRUE(widget->isHighlighted());
    touch(Code::ENDED, 145, 205);
    EXPECT_EQ(events, (Types{Type::BEGAN, Type::MOVED, Type::ENDED}));
}

// A container that records the touch events its children hand up.
class ContainerWidget : public ProbeWidget {
public:
    struct Seen {
        Type type;
        Widget* sender;
        // Copied while the event is handed up, because the container no longer has a camera once
        // that is over.
        const Camera* camera;
    };
    std::vector<Seen> seen;

    void interceptTouchEvent(Type type, Widget* sender, fern::Touch* touch) override {
        seen.push_back({type, sender, hittingCamera()});
        // The base call passes the event on to the next parent widget; without it the climb would
        // stop at this container.
        ProbeWidget::interceptTouchEvent(type, sender, touch);
    }
};

TEST_F(WidgetTouchTest, TouchEventsClimbEveryParentWidgetButCancelsDoNot) {
    // Made through createWidget, because the inherited ProbeWidget::create would return a plain
    // ProbeWidget that records nothing.
    auto* outer = fern_test::createWidget<ContainerWidget>();
    outer->setContentSize(Size(640, 960));
    outer->setAnchorPoint(Vec2::ZERO);
    scene->addChild(outer);
    Widget* middle = Widget::create();  // forwards what it is handed
    middle->setAnchorPoint(Vec2::ZERO);
    middle->setContentSize(Size(640, 960));
    outer->addChild(middle);
    ProbeWidget* widget = makeWidget(middle);

    touch(Code::BEGAN, 200, 200);
    touch(Code::MOVED, 205, 200);
    touch(Code::ENDED, 205, 200);
    // A second touch, to be cancelled: its BEGAN climbs like the first, its CANCELED does not.
    // Five touches thus leave four entries in the container, while the widget itself hears all
    // five.
    touch(Code::BEGAN, 200, 200);
    touch(Code::CANCELLED, 200, 200);

    // An assertion that stops the test, since the loop below reads entries 0 to 3.
    ASSERT_EQ(outer->seen.size(), 4u);
    const Type expected[] = {Type::BEGAN, Type::MOVED, Type::ENDED, Type::BEGAN};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(outer->seen[i].type, expected[i]) << i;
        EXPECT_EQ(outer->seen[i].sender, widget) << i;
        // Each parent sees the touch through the child's camera while it is handed the event.
        EXPECT_EQ(outer->seen[i].camera, scene->getDefaultCamera()) << i;
    }
    // The camera was lent for the length of each call, so nothing of it is left on the parent.
    EXPECT_EQ(outer->hittingCamera(), nullptr);
    EXPECT_EQ(events, (Types{Type::BEGAN, Type::MOVED, Type::ENDED, Type::BEGAN, Type::CANCELED}));
}

// Derives from Ref because the legacy selector is a member function of Ref.
class LegacyTarget : public fern::Ref {
public:
    void onTouch(fern::Ref* sender, int code) { codes.push_back(code); }
    std::vector<int> codes;
};

TEST_F(WidgetTouchTest, TheLegacyListenerHearsTheSameCodes) {
    ProbeWidget* widget = makeWidget(scene);
    LegacyTarget target;
    // The seam stores the bare pointer and retains nothing, so the target on the stack must
    // outlive the last touch sent to the widget. The cast to a Ref member function holds because
    // the object it is called on really is a LegacyTarget.
    widget->setLegacyListener(&target, static_cast<Widget::TouchEventSelector>(&LegacyTarget::onTouch));
    touch(Code::BEGAN, 200, 200);
    touch(Code::MOVED, 400, 200);
    touch(Code::ENDED, 400, 200);
    // The release at x 400 is outside the widget, so the last code is 3, the one for a cancel.
    EXPECT_EQ(target.codes, (std::vector<int>{0, 1, 3}));
}

TEST_F(WidgetTouchTest, AWidgetRemovedByItsOwnCallbackLivesUntilItsCallbacksAreDone) {
    for (Type removeOn : {Type::BEGAN, Type::MOVED, Type::ENDED}) {
        SCOPED_TRACE(static_cast<int>(removeOn));
        events.clear();
        clicks = 0;
        touchesBehind = 0;
        scene->removeAllChildren();
        addListenerBehind();
        ProbeWidget* widget = makeWidget(scene);
        bool destroyed = false;
        // The destructor sets this flag, so the test can tell the widget's end without touching
        // the pointer afterwards. The flag and the callbacks' captures live for one iteration, as
        // the widget must.
        widget->destroyed = &destroyed;
        pool.clear();  // only the scene holds the widget now
        bool aliveAtClick = false;
        widget->addTouchEventListener([&, widget](fern::Ref*, Type type) {
            events.push_back(type);
            // With the pool cleared, this drops the scene's reference in the middle of the
            // widget's own callback; whatever still runs on the widget depends on it being kept
            // alive until the touch handling is done.
            if (type == removeOn) widget->removeFromParent();
        });
        // The click follows the ENDED event, so when removal happens there it reaches a widget
        // that has already left the scene. Its state is noted at that moment, since by the final
        // check the widget is gone.
        widget->setClickCallback([&](fern::Ref*) {
            ++clicks;
            aliveAtClick = !destroyed;
        });

        touch(Code::BEGAN, 200, 200);
        // After a removal at BEGAN this step and the next find no widget, which is why the log
        // then holds a single event.
        touch(Code::MOVED, 205, 200);
        touch(Code::ENDED, 205, 200);
        EXPECT_TRUE(destroyed);
        switch (removeOn) {
            case Type::BEGAN:
                EXPECT_EQ(events, Types{Type::BEGAN});
                break;
            case Type::MOVED:
                EXPECT_EQ(events, (Types{Type::BEGAN, Type::MOVED}));
                break;
            default:
                EXPECT_EQ(events, (Types{Type::BEGAN, Type::MOVED, Type::ENDED}));
                EXPECT_EQ(clicks, 1);
                EXPECT_TRUE(aliveAtClick);
        }
        // The next touch goes to the listener behind; so does the first when the widget went before it
        // could swallow it.
        touch(Code::BEGAN, 200, 200);
        touch(Code::ENDED, 200, 200);
        EXPECT_EQ(touchesBehind, removeOn == Type::BEGAN ? 2 : 1);
    }
}

TEST_F(WidgetTouchTest, TouchCanBeSwitchedOffAndOnAgain) {
    ProbeWidget* widget = makeWidget(scene);
    widget->setTouchEnabled(true);  // unchanged: still one listener
    widget->setTouchEnabled(false);
    // Switching touch off clears the swallow flag as well, not just the listener.
    EXPECT_FALSE(widget->isSwallowTouches());
    touch(Code::BEGAN, 200, 200);
    touch(Code::ENDED, 200, 200);
    EXPECT_EQ(events, Types{});
    widget->setTouchEnabled(true);
    touch(Code::BEGAN, 200, 200);
    touch(Code::ENDED, 200, 200);
    // The callback from makeWidget survived the switch, so it does not have to be added again.
    EXPECT_EQ(events, (Types{Type::BEGAN, Type::ENDED}));
}

}  // namespace
