// Flipping by negative scale, and cloning.
#include <gtest/gtest.h>

#include <vector>

#include "WidgetTestKit.h"
#include "ui/LayoutParameter.h"

using fern::Color3B;
using fern::Node;
using fern::Size;
using fern::Vec2;
using fern::ui::LayoutParameter;
using fern::ui::LinearLayoutParameter;
using fern::ui::Margin;
using fern::ui::Widget;
using fern_test::ProbeWidget;

namespace {

using Type = Widget::TouchEventType;

class WidgetCloneTest : public fern_test::WidgetSceneTest {};

TEST_F(WidgetCloneTest, AFlipNegatesTheStoredScaleAndKeepsTheScaleReadBack) {
    Widget* widget = Widget::create();
    widget->setScaleX(2);
    widget->setFlippedX(true);
    EXPECT_TRUE(widget->isFlippedX());
    EXPECT_FLOAT_EQ(widget->getScaleX(), 2);
    // With no rotation, m[0] and m[5] of the matrix are the plain x and y scales, so the sign that
    // the getter hides can be read here.
    EXPECT_FLOAT_EQ(widget->getNodeToParentTransform().m[0], -2);  // drawn mirrored

    // Scales set while flipped stay flipped, through every form of the setter.
    widget->setFlippedY(true);
    // Sets all three axes. Only x and y are flipped, so the matrix holds -3 for both, while each
    // getter gives back 3.
    widget->setScale(3);
    EXPECT_FLOAT_EQ(widget->getScale(), 3);
    EXPECT_FLOAT_EQ(widget->getScaleY(), 3);
    EXPECT_FLOAT_EQ(widget->getScaleZ(), 3);
    EXPECT_FLOAT_EQ(widget->getNodeToParentTransform().m[0], -3);
    EXPECT_FLOAT_EQ(widget->getNodeToParentTransform().m[5], -3);
    widget->setScale(4, 5);
    EXPECT_FLOAT_EQ(widget->getNodeToParentTransform().m[0], -4);
    EXPECT_FLOAT_EQ(widget->getNodeToParentTransform().m[5], -5);

    // Removing a flip turns the stored -4 and -5 back into 4 and 5; the size of the scale is not
    // reset.
    widget->setFlippedX(false);
    widget->setFlippedY(false);
    EXPECT_FLOAT_EQ(widget->getScaleX(), 4);
    EXPECT_FLOAT_EQ(widget->getNodeToParentTransform().m[0], 4);
    EXPECT_FLOAT_EQ(widget->getNodeToParentTransform().m[5], 5);
}

TEST_F(WidgetCloneTest, AFlippedWidgetIsTouchedWhereItIsDrawn) {
    ProbeWidget* widget = ProbeWidget::create();
    widget->setContentSize(Size(100, 50));
    // The flip mirrors about the anchor. With the anchor at the left edge, x = 200, the area
    // 200..300 turns into 100..200.
    widget->setAnchorPoint(Vec2::ZERO);
    widget->setPosition(Vec2(200, 200));
    widget->setFlippedX(true);  // now covers x 100..200
    widget->setTouchEnabled(true);
    std::vector<Type> events;
    widget->addTouchEventListener([&](fern::Ref*, Type type) { events.push_back(type); });
    scene->addChild(widget);

    // Inside the area the widget would cover unflipped, but right of the mirrored one. The y of
    // 210 lies within 200..250 either way, so only x decides.
    touch(Code::BEGAN, 210, 210);
    touch(Code::ENDED, 210, 210);
    EXPECT_TRUE(events.empty());
    touch(Code::BEGAN, 150, 210);
    touch(Code::ENDED, 150, 210);
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
}

TEST_F(WidgetCloneTest, ACloneCopiesTheModelsPropertiesAndWidgetChildren) {
    ProbeWidget* model = ProbeWidget::create();
    // Set before cloning because the renderer size is what the ignored content size follows; the
    // clone has to arrive at the same 40 x 20.
    model->setRendererSize(Size(40, 20));
    model->setContentSize(Size(100, 50));  // size ignored: content 40 x 20, custom 100 x 50
    model->setEnabled(false);
    model->setVisible(false);
    model->setTouchEnabled(true);
    model->setLocalZOrder(7);
    model->setTag(12);
    model->setName("model");
    model->setActionTag(99);
    model->setPosition(Vec2(30, 40));
    model->setAnchorPoint(Vec2(0.25f, 0.75f));
    model->setScaleX(2);
    model->setScaleY(3);
    model->setRotation(10);
    // The skews come after the plain rotation, so the two angles end up different, 10 and 20, and
    // a clone that copied one angle for both would be noticed.
    model->setRotationSkewX(10);
    model->setRotationSkewY(20);
    // The x scale is now stored negated but reads as 2. A clone has to carry scale and flip
    // together without losing the sign or negating it twice.
    model->setFlippedX(true);
    model->setColor(Color3B(10, 20, 30));
    model->setOpacity(128);
    model->setFocusedFlag(true);
    std::vector<Type> events;
    model->addTouchEventListener([&](fern::Ref*, Type type) { events.push_back(type); });
    int clicks = 0;
    model->setClickCallback([&](fern::Ref*) { ++clicks; });
    // Set only so that its absence from the clone means something: touch listener and click
    // callback are carried over, this one is not.
    model->addEventCallback([](fern::Ref*, int) {});
    // The clone must get a parameter object of its own with equal values, so the kind, the gravity
    // and the margin are all given values that can be recognised.
    LinearLayoutParameter* parameter = LinearLayoutParameter::create();
    parameter->setMargin(Margin(1, 2, 3, 4));
    parameter->setGravity(LinearLayoutParameter::LinearGravity::RIGHT);
    model->setLayoutParameter(parameter);

    Widget* widgetChild = Widget::create();
    widgetChild->setName("widget child");
    model->addChild(widgetChild);
    Widget* grandchild = Widget::create();
    grandchild->setName("grandchild");
    widgetChild->addChild(grandchild);
    // A plain node is no widget, so cloning leaves it out. The release gives up the reference from
    // new, after which the model alone keeps the node alive.
    auto* plainChild = new Node();
    model->addChild(plainChild);
    plainChild->release();

    Widget* cloned = model->clone();
    ASSERT_NE(cloned, nullptr);
    auto* copy = dynamic_cast<ProbeWidget*>(cloned);
    ASSERT_NE(copy, nullptr) << "the clone is made by the model's class";
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_FALSE(copy->isBright());
    EXPECT_FALSE(copy->isVisible());
    EXPECT_TRUE(copy->isTouchEnabled());
    EXPECT_EQ(copy->getLocalZOrder(), 7);
    EXPECT_EQ(copy->getTag(), 12);
    EXPECT_EQ(copy->getName(), "model");
    EXPECT_EQ(copy->actionTag(), 99);
    // The renderer sizes match, so the ignored size and the custom size both survive.
    EXPECT_TRUE(copy->getContentSize().equals(Size(40, 20)));
    EXPECT_TRUE(copy->customSize().equals(Size(100, 50)));
    EXPECT_TRUE(copy->getPosition().equals(Vec2(30, 40)));
    EXPECT_TRUE(copy->getAnchorPoint().equals(Vec2(0.25f, 0.75f)));
    EXPECT_FLOAT_EQ(copy->getScaleX(), 2);
    EXPECT_FLOAT_EQ(copy->getScaleY(), 3);
    // Compares the drawn result, in which scale, flip and rotation meet, so a sign lost or applied
    // twice would show here even though the getters agree.
    EXPECT_FLOAT_EQ(copy->getNodeToParentTransform().m[0], model->getNodeToParentTransform().m[0]);
    EXPECT_TRUE(copy->isFlippedX());
    EXPECT_FALSE(copy->isFlippedY());
    EXPECT_FLOAT_EQ(copy->getRotationSkewX(), 10);
    EXPECT_FLOAT_EQ(copy->getRotationSkewY(), 20);
    EXPECT_EQ(copy->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(copy->getOpacity(), 128);
    // Reads as focused, without having the focus.
    EXPECT_TRUE(copy->isFocused());
    EXPECT_NE(Widget::getCurrentFocusedWidget(), copy);
    EXPECT_FALSE(copy->eventCallback());

    LayoutParameter* copiedParameter = copy->getLayoutParameter();
    ASSERT_NE(copiedParameter, nullptr);
    EXPECT_NE(copiedParameter, parameter);
    auto* linear = dynamic_cast<LinearLayoutParameter*>(copiedParameter);
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->getGravity(), LinearLayoutParameter::LinearGravity::RIGHT);
    EXPECT_EQ(linear->getMargin().left, 1);
    EXPECT_EQ(linear->getMargin().bottom, 4);

    // The model has two children and only the widget among them is copied. The copying goes on
    // downwards, since the grandchild is found as well.
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    Node* copiedChild = copy->getChildren().at(0);
    EXPECT_NE(copiedChild, widgetChild);
    EXPECT_EQ(copiedChild->getName(), "widget child");
    ASSERT_EQ(copiedChild->getChildrenCount(), 1u);
    EXPECT_EQ(copiedChild->getChildren().at(0)->getName(), "grandchild");

    // The clone reports to the model's callbacks.
    copy->setEnabled(true);
    copy->setVisible(true);
    copy->setContentSize(Size(100, 50));
    // Makes the custom 100 x 50 the touched size instead of the renderer's 40 x 20.
    copy->ignoreContentAdaptWithSize(false);
    copy->setPosition(Vec2(200, 200));
    scene->addChild(copy);
    // The touch falls exactly on the clone's position, where its anchor lies. Scale, flip and skew
    // leave that point in place, so the touch hits whatever they do to the rest.
    touch(Code::BEGAN, 200, 200);
    touch(Code::ENDED, 200, 200);
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
    EXPECT_EQ(clicks, 1);
}

TEST(LayoutParameter, AParameterOfAKindReplacesAndReleasesTheOneBefore) {
    // This test has no fixture, so it brings a pool of its own. The pool stands first, so that the
    // objects created below join it and lose its reference at the end of the test.
    fern::AutoreleasePool pool("layout parameters");
    Widget* widget = Widget::create();
    EXPECT_EQ(widget->getLayoutParameter(), nullptr);
    LinearLayoutParameter* first = LinearLayoutParameter::create();
    // A reference of the test's own, so that the count can still be read after the widget has let
    // the parameter go.
    first->retain();
    widget->setLayoutParameter(first);
    EXPECT_EQ(first->getReferenceCount(), 3u);  // the pool, the test, the widget
    EXPECT_EQ(widget->getLayoutParameter(), first);

    LinearLayoutParameter* second = LinearLayoutParameter::create();
    // The second parameter is of the same kind and takes the first one's place; the widget drops
    // its reference, and the count of the first falls from 3 to 2.
    widget->setLayoutParameter(second);
    widget->setLayoutParameter(nullptr);  // ignored
    EXPECT_EQ(first->getReferenceCount(), 2u);
    EXPECT_EQ(widget->getLayoutParameter(), second);
    // Balances the retain above and leaves the pool's reference as the last one.
    first->release();
}

}  // namespace
