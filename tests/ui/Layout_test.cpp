// The layout container: parameters supplied to its children, layout passes by its type, its clipping and
// background switches, cloning, and the layout component's handling of a page view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetTestKit.h"
#include "base/ObjectFactory.h"
#include "scene/DrawNode.h"
#include "scene/Layer.h"
#include "ui/Layout.h"
#include "ui/LayoutComponent.h"
#include "ui/LayoutParameter.h"
#include "ui/PageView.h"
#include "ui/Scale9Sprite.h"

using fern::Node;
using fern::Size;
using fern::Vec2;
using fern::ui::Layout;
using fern::ui::LayoutComponent;
using fern::ui::LayoutParameter;
using fern::ui::LinearLayoutParameter;
using fern::ui::Margin;
using fern::ui::PageView;
using fern::ui::RelativeLayoutParameter;
using fern::ui::Widget;

namespace {

// An autoreleased node of no particular kind.
Node* bareNode() {
    // The reference from new is handed to the autorelease pool, so the caller must not release the
    // node. A parent has to take it if it is to outlive the pool's next clearing.
    auto* node = new Node();
    node->autorelease();
    return node;
}

using Kind = Layout::Type;
using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

// Reaches the layout's own parts: its stencil shape and colour renderers.
class OpenLayout : public Layout {
public:
    static OpenLayout* create() { return fern_test::createWidget<OpenLayout>(); }
    // Null while clipping is off or done by scissor, so tests use it to see whether the stencil
    // shape exists.
    fern::DrawNode* stencil() const { return _clippingStencil; }
    Node* colourRenderer() const { return _colorRender; }
    Node* gradientRenderer() const { return _gradientRender; }
    // True while a pass is pending. A pass clears it, and doLayout() does nothing while it is
    // false.
    bool layoutDirty() const { return _doLayoutDirty; }

protected:
    // clone() builds its copy through this hook. Without the override the copy would not be an
    // OpenLayout, and the clone test could not look at its renderers.
    Widget* createCloneInstance() override { return OpenLayout::create(); }
};

LinearLayoutParameter* linearAt(Gravity gravity, const Margin& margin = Margin()) {
    LinearLayoutParameter* parameter = LinearLayoutParameter::create();
    parameter->setGravity(gravity);
    parameter->setMargin(margin);
    return parameter;
}

RelativeLayoutParameter* relativeAt(Align align, const std::string& name, const std::string& relativeTo,
                                    const Margin& margin = Margin()) {
    RelativeLayoutParameter* parameter = RelativeLayoutParameter::create();
    parameter->setAlign(align);
    parameter->setRelativeName(name);
    parameter->setRelativeToWidgetName(relativeTo);
    parameter->setMargin(margin);
    return parameter;
}

// Without a parameter the child relies on the layout to supply one. It starts at (-1, -1), a
// position that no layout in these tests assigns, so a child that was passed over can be
// recognised.
Widget* widget(const Size& size, const Vec2& anchor, LayoutParameter* parameter = nullptr) {
    Widget* child = Widget::create();
    child->ignoreContentAdaptWithSize(false);
    child->setContentSize(size);
    child->setAnchorPoint(anchor);
    child->setPosition(Vec2(-1, -1));
    if (parameter) child->setLayoutParameter(parameter);
    return child;
}

class LayoutTest : public fern_test::WidgetSceneTest {};

TEST_F(LayoutTest, ANewLayoutIsEmptyAndMadeByName) {
    Layout* layout = Layout::create();
    EXPECT_EQ(layout->getDescription(), "Layout");
    EXPECT_EQ(layout->getContentSize(), Size::ZERO);
    EXPECT_EQ(layout->getAnchorPoint(), Vec2::ZERO);
    EXPECT_FALSE(layout->isClippingEnabled());
    EXPECT_EQ(layout->getLayoutType(), Kind::ABSOLUTE);
    EXPECT_EQ(layout->getBackGroundColorType(), Layout::BackGroundColorType::NONE);
    EXPECT_TRUE(layout->getProtectedChildren().empty());

    // The factory returns a base Ref pointer, so the cast checks that the name is registered and
    // also that it yields the right class.
    fern::Ref* made = fern::ObjectFactory::getInstance()->createObject("Layout");
    ASSERT_NE(dynamic_cast<Layout*>(made), nullptr);
    fern::Ref* view = fern::ObjectFactory::getInstance()->createObject("PageView");
    ASSERT_NE(dynamic_cast<PageView*>(view), nullptr);
    EXPECT_EQ(static_cast<PageView*>(view)->getDescription(), "PageView");
    // A page view clips from the start, whereas the plain layout above reports clipping as off.
    EXPECT_TRUE(static_cast<PageView*>(view)->isClippingEnabled());
}

TEST_F(LayoutTest, ChildrenGetAParameterOfTheLayoutsKind) {
    Layout* layout = Layout::create();
    Widget* plain = Widget::create();
    Node* node = bareNode();
    // Brings a linear parameter with settings that differ from the defaults, so that replacing it
    // would be noticed when the layout turns linear.
    Widget* kept = widget(Size(1, 1), Vec2::ZERO, linearAt(Gravity::RIGHT, Margin(1, 2, 3, 4)));
    plain->setName("plain");
    layout->addChild(plain, 3, 7);
    layout->addChild(node);
    layout->addChild(kept);
    // The layout is still absolute at this point, so adding a child supplies no parameter.
    EXPECT_EQ(plain->getLayoutParameter(), nullptr);
    // The tag form keeps the child's name.
    EXPECT_EQ(plain->getName(), "plain");
    EXPECT_EQ(plain->getTag(), 7);

    // Changing the type goes over the children already present: the one without a parameter gets a
    // linear one, and the one whose parameter already fits keeps its gravity and margin.
    layout->setLayoutType(Kind::HORIZONTAL);
    EXPECT_NE(dynamic_cast<LinearLayoutParameter*>(plain->getLayoutParameter()), nullptr);
    auto* keptParameter = dynamic_cast<LinearLayoutParameter*>(kept->getLayoutParameter());
    ASSERT_NE(keptParameter, nullptr);
    EXPECT_EQ(keptParameter->getGravity(), Gravity::RIGHT);
    EXPECT_FLOAT_EQ(keptParameter->getMargin().bottom, 4);

    // The opposite order from above: the type is set first, so the parameter is supplied by
    // addChild().
    Layout* relativeLayout = Layout::create();
    relativeLayout->setLayoutType(Kind::RELATIVE);
    Widget* added = Widget::create();
    relativeLayout->addChild(added);
    EXPECT_NE(dynamic_cast<RelativeLayoutParameter*>(added->getLayoutParameter()), nullptr);
}

TEST_F(LayoutTest, LinearLayoutsPlaceChildrenByGravityAndMargin) {
    struct Case {
        const char* name;
        Kind type;
        Size layoutSize;
        Vec2 anchor;
        Gravity gravity;
        Margin margin;
        std::vector<Vec2> expected;
    };
    const Margin none;
    // Expected values are anchor points of 100 x 50 children. In "vertical margins" the first is
    // at x = 7 + 50 = 57 and y = 400 - 10 - 25 = 365, and the next ones are 10 + 50 + 5 = 65
    // lower. In the horizontal cases with side margins the step is 10 + 100 + 20 = 130. In
    // "horizontal top margin" y is 200 - 10 - 25 = 165.
    const Case cases[] = {
        {"vertical",
         Kind::VERTICAL,
         Size(300, 400),
         Vec2(0.5f, 0.5f),
         Gravity::NONE,
         none,
         {Vec2(50, 375), Vec2(50, 325), Vec2(50, 275)}},
        {"vertical right",
         Kind::VERTICAL,
         Size(300, 400),
         Vec2(0.5f, 0.5f),
         Gravity::RIGHT,
         none,
         {Vec2(250, 375), Vec2(250, 325), Vec2(250, 275)}},
        {"vertical centred",
         Kind::VERTICAL,
         Size(300, 400),
         Vec2(0.5f, 0.5f),
         Gravity::CENTER_HORIZONTAL,
         none,
         {Vec2(150, 375), Vec2(150, 325), Vec2(150, 275)}},
        {"vertical margins",
         Kind::VERTICAL,
         Size(300, 400),
         Vec2(0.5f, 0.5f),
         Gravity::NONE,
         Margin(7, 10, 0, 5),
         {Vec2(57, 365), Vec2(57, 300), Vec2(57, 235)}},
        {"horizontal",
         Kind::HORIZONTAL,
         Size(400, 200),
         Vec2::ZERO,
         Gravity::NONE,
         Margin(10, 0, 20, 0),
         {Vec2(10, 150), Vec2(140, 150), Vec2(270, 150)}},
        {"horizontal bottom",
         Kind::HORIZONTAL,
         Size(400, 200),
         Vec2::ZERO,
         Gravity::BOTTOM,
         Margin(10, 0, 20, 0),
         {Vec2(10, 0), Vec2(140, 0), Vec2(270, 0)}},
        {"horizontal centred",
         Kind::HORIZONTAL,
         Size(400, 200),
         Vec2::ZERO,
         Gravity::CENTER_VERTICAL,
         Margin(10, 0, 20, 0),
         {Vec2(10, 75), Vec2(140, 75), Vec2(270, 75)}},
        {"horizontal top margin",
         Kind::HORIZONTAL,
         Size(400, 200),
         Vec2(0.5f, 0.5f),
         Gravity::NONE,
         Margin(0, 10, 0, 0),
         {Vec2(50, 165), Vec2(150, 165), Vec2(250, 165)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout* layout = Layout::create();
        layout->setContentSize(c.layoutSize);
        // The type is set before the children are added; each child already carries a linear
        // parameter, so the layout has no reason to supply its own.
        layout->setLayoutType(c.type);
        std::vector<Widget*> children;
        for (int i = 0; i < 3; ++i) {
            children.push_back(widget(Size(100, 50), c.anchor, linearAt(c.gravity, c.margin)));
            layout->addChild(children.back());
        }
        // A node without parameters takes no room.
        Node* node = bareNode();
        // Any position that the layout would not assign will do here; it has to be set before the
        // pass to show that the pass leaves the node alone.
        node->setPosition(Vec2(-5, -5));
        layout->addChild(node, 0);
        layout->forceDoLayout();
        for (size_t i = 0; i < children.size(); ++i) {
            EXPECT_EQ(children[i]->getPosition(), c.expected[i]) << i;
        }
        EXPECT_EQ(node->getPosition(), Vec2(-5, -5));
    }
}

TEST_F(LayoutTest, RelativeLayoutsPlaceChildrenAgainstTheLayoutAndEachOther) {
    struct Child {
        Align align;
        std::string name;
        std::string relativeTo;
        Margin margin;
    };
    struct Case {
        const char* name;
        std::vector<Child> children;
        std::vector<Vec2> expected;  // with anchor (0.5, 0.5), 100 x 50, in 400 x 300
    };
    const Margin none;
    // Margins push inwards from the parent's edges: 300 - 6 - 25 = 269 and 400 - 7 - 50 = 343,
    // while the centre ignores them. In "below a sibling" a has its bottom edge at 250, so b is at
    // 250 - 4 - 25 = 221. In the chain b is at 100 + 10 + 50 = 160; its right edge is 210 and its
    // top 50, so c is at 210 - 50 = 160 and 50 + 3 + 25 = 78. A missing sibling gives the origin
    // plus the margins, without half the size.
    const Case cases[] = {
        {"parent corners",
         {{Align::PARENT_TOP_LEFT, "", "", Margin(5, 6, 0, 0)},
          {Align::PARENT_RIGHT_BOTTOM, "", "", Margin(0, 0, 7, 8)},
          {Align::CENTER_IN_PARENT, "", "", Margin(9, 9, 9, 9)}},
         {Vec2(55, 269), Vec2(343, 33), Vec2(200, 150)}},
        {"below a sibling placed later",
         {{Align::LOCATION_BELOW_CENTER, "b", "a", Margin(0, 4, 0, 0)},
          {Align::PARENT_TOP_LEFT, "a", "", none}},
         {Vec2(50, 221), Vec2(50, 275)}},
        {"a chain to the right",
         {{Align::PARENT_LEFT_BOTTOM, "a", "", none},
          {Align::LOCATION_RIGHT_OF_BOTTOMALIGN, "b", "a", Margin(10, 0, 0, 0)},
          {Align::LOCATION_ABOVE_RIGHTALIGN, "c", "b", Margin(0, 0, 0, 3)}},
         {Vec2(50, 25), Vec2(160, 25), Vec2(160, 78)}},
        {"a missing sibling",
         {{Align::LOCATION_ABOVE_LEFTALIGN, "a", "nobody", Margin(2, 0, 0, 3)}},
         {Vec2(2, 3)}},
        {"siblings naming each other",
         {{Align::LOCATION_BELOW_CENTER, "a", "b", none}, {Align::LOCATION_ABOVE_CENTER, "b", "a", none}},
         {Vec2(-1, -1), Vec2(-1, -1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout* layout = Layout::create();
        layout->setContentSize(Size(400, 300));
        layout->setLayoutType(Kind::RELATIVE);
        std::vector<Widget*> children;
        for (const Child& child : c.children) {
            children.push_back(widget(Size(100, 50), Vec2(0.5f, 0.5f),
                                      relativeAt(child.align, child.name, child.relativeTo, child.margin)));
            layout->addChild(children.back());
        }
        // One call has to settle the whole chain, including a child listed before the sibling it
        // depends on.
        layout->forceDoLayout();
        for (size_t i = 0; i < children.size(); ++i) {
            EXPECT_EQ(children[i]->getPosition(), c.expected[i]) << i;
        }
    }
}

// A child's parameter is its own: changing its margin tells the layout nothing, and only a forced pass
// applies it.
TEST_F(LayoutTest, AForcedLayoutAppliesAMarginChangedSinceTheLastPass) {
    Layout* layout = Layout::create();
    layout->setContentSize(Size(300, 400));
    layout->setLayoutType(Kind::VERTICAL);
    Widget* child = widget(Size(100, 50), Vec2(0.5f, 0.5f), linearAt(Gravity::NONE));
    layout->addChild(child);
    // This first pass also clears the dirty flag. Otherwise the plain doLayout() below would still
    // have a reason to run and would pick up the new margin.
    layout->forceDoLayout();
    EXPECT_EQ(child->getPosition(), Vec2(50, 375));

    child->getLayoutParameter()->setMargin(Margin(7, 10, 0, 0));
    layout->doLayout();
    EXPECT_EQ(child->getPosition(), Vec2(50, 375));
    // Runs a pass although nothing has marked the layout dirty, and gives x = 7 + 50 = 57 and y =
    // 400 - 10 - 25 = 365.
    layout->forceDoLayout();
    EXPECT_EQ(child->getPosition(), Vec2(57, 365));
}

TEST_F(LayoutTest, ALayoutPassRunsOnlyWhenSomethingChanged) {
    OpenLayout* layout = OpenLayout::create();
    layout->setContentSize(Size(300, 400));
    layout->setLayoutType(Kind::VERTICAL);
    // No parameter is given; the vertical layout supplies one when the child is added, which is
    // what lets the pass place it.
    Widget* child = widget(Size(100, 50), Vec2(0.5f, 0.5f));
    layout->addChild(child);
    layout->doLayout();
    EXPECT_FALSE(layout->layoutDirty());
    EXPECT_EQ(child->getPosition(), Vec2(50, 375));

    // Moved by hand, the child stays until the layout is asked again.
    child->setPosition(Vec2(0, 0));
    layout->doLayout();
    EXPECT_EQ(child->getPosition(), Vec2(0, 0));
    // Only marks the layout dirty. The child moves back at the following doLayout(), not at this
    // call.
    layout->requestDoLayout();
    layout->doLayout();
    EXPECT_EQ(child->getPosition(), Vec2(50, 375));

    child->setPosition(Vec2(0, 0));
    // A new content size marks the layout dirty without a request. The child then hangs from the
    // new top edge, at 500 - 25 = 475.
    layout->setContentSize(Size(300, 500));
    layout->doLayout();
    EXPECT_EQ(child->getPosition(), Vec2(50, 475));

    child->setPosition(Vec2(0, 0));
    // The pass above has cleared the flag, so it is entering the scene that sets it again here.
    scene->addChild(layout);
    EXPECT_TRUE(layout->layoutDirty());
    layout->removeChild(child);
    EXPECT_TRUE(layout->layoutDirty());
}

TEST_F(LayoutTest, ClippingAndBackgroundSwitches) {
    OpenLayout* layout = OpenLayout::create();
    layout->setContentSize(Size(30, 40));
    EXPECT_EQ(layout->stencil(), nullptr);
    layout->setClippingEnabled(true);
    // Kept to show that enabling clipping twice does not replace the stencil shape: the second
    // call must leave the same pointer in place.
    fern::DrawNode* first = layout->stencil();
    ASSERT_NE(first, nullptr);
    layout->setClippingEnabled(true);
    EXPECT_EQ(layout->stencil(), first);
    // The scissor needs no stencil shape; switching back makes a new one.
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    EXPECT_TRUE(layout->isClippingEnabled());
    EXPECT_EQ(layout->stencil(), nullptr);
    layout->setClippingType(Layout::ClippingType::STENCIL);
    EXPECT_NE(layout->stencil(), nullptr);
    layout->setClippingEnabled(false);
    EXPECT_EQ(layout->stencil(), nullptr);

    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    Node* solid = layout->colourRenderer();
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->getContentSize(), Size(30, 40));
    // The colour has a lower order than the background image, which is at -1 further down, so the
    // image is drawn over the colour.
    EXPECT_EQ(solid->getLocalZOrder(), -2);
    // Setting the type that is already active must keep the renderer; only a change of type
    // removes the old one and makes the new one.
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(layout->colourRenderer(), solid);
    layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    EXPECT_EQ(layout->colourRenderer(), nullptr);
    ASSERT_NE(layout->gradientRenderer(), nullptr);
    // The renderer follows the layout's size at once, with no layout pass in between.
    layout->setContentSize(Size(50, 60));
    EXPECT_EQ(layout->gradientRenderer()->getContentSize(), Size(50, 60));
    layout->setBackGroundColorType(Layout::BackGroundColorType::NONE);
    EXPECT_EQ(layout->gradientRenderer(), nullptr);
    // A null pointer alone would not show that the renderers were also taken out of the protected
    // children; the empty list does.
    EXPECT_TRUE(layout->getProtectedChildren().empty());

    // Nine-slicing before any image makes an empty image node, centred, which later images reuse.
    layout->setBackGroundImageScale9Enabled(true);
    Node* image = static_cast<Node*>(layout->getBackGroundImage());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getLocalZOrder(), -1);
    // Half of the 50 x 60 size set above. The image is centred again when the layout's size
    // changes, so 80 x 10 below gives (40, 5).
    EXPECT_EQ(image->getPosition(), Vec2(25, 30));
    layout->setBackGroundImage("");
    // Neither an empty name nor a file that cannot be found may drop or replace the existing image
    // node.
    layout->setBackGroundImage("no such picture.png");
    EXPECT_EQ(static_cast<Node*>(layout->getBackGroundImage()), image);
    layout->setContentSize(Size(80, 10));
    EXPECT_EQ(image->getPosition(), Vec2(40, 5));
}

TEST_F(LayoutTest, AClonedLayoutKeepsItsSettingsAndWidgetChildren) {
    OpenLayout* layout = OpenLayout::create();
    layout->setContentSize(Size(30, 40));
    layout->setLayoutType(Kind::VERTICAL);
    // The scissor is chosen before clipping is enabled, so no stencil shape is needed in the
    // original, and the copy is expected to have none either.
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    layout->setClippingEnabled(true);
    layout->setBackGroundColor(fern::Color3B(1, 2, 3), fern::Color3B(4, 5, 6));
    layout->setBackGroundColorVector(Vec2(1, 0));
    // Set while there is no gradient renderer yet. The layout has to remember the value and apply
    // it when the renderer is made.
    layout->setBackGroundColorOpacity(100);
    layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    layout->setLoopFocus(true);
    layout->setBackGroundImageScale9Enabled(true);
    layout->setBackGroundImageCapInsets(fern::Rect(1, 2, 3, 4));
    layout->addChild(widget(Size(10, 10), Vec2::ZERO));
    // A bare node beside the widget child: clone() copies widget children only, so the copy is
    // expected to have one child, not two.
    layout->addChild(bareNode());

    auto* copy = dynamic_cast<OpenLayout*>(layout->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getLayoutType(), Kind::VERTICAL);
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getClippingType(), Layout::ClippingType::SCISSOR);
    EXPECT_EQ(copy->getBackGroundColorType(), Layout::BackGroundColorType::GRADIENT);
    EXPECT_EQ(copy->getBackGroundStartColor(), fern::Color3B(1, 2, 3));
    EXPECT_EQ(copy->getBackGroundEndColor(), fern::Color3B(4, 5, 6));
    EXPECT_EQ(copy->getBackGroundColorVector(), Vec2(1, 0));
    EXPECT_EQ(copy->getBackGroundColorOpacity(), 100);
    ASSERT_NE(copy->gradientRenderer(), nullptr);
    // Checks the copied renderer itself, since the getter above would also pass if the opacity had
    // been stored but not applied.
    EXPECT_EQ(copy->gradientRenderer()->getOpacity(), 100);
    EXPECT_TRUE(copy->isLoopFocus());
    EXPECT_TRUE(copy->isBackGroundImageScale9Enabled());
    EXPECT_NE(copy->getBackGroundImage(), nullptr);
    EXPECT_TRUE(copy->getBackGroundImageCapInsets().equals(fern::Rect(1, 2, 3, 4)));
    EXPECT_EQ(copy->getChildrenCount(), 1u);
    EXPECT_EQ(copy->stencil(), nullptr);
}

TEST_F(LayoutTest, TheLayoutComponentLaysOutAPageViewAndItsPages) {
    // The parent supplies the size that the view's percentages refer to. It is not added to the
    // scene, so no visit can do the layout in the background.
    Widget* parent = widget(Size(400, 300), Vec2::ZERO);
    PageView* view = PageView::create();
    view->setAnchorPoint(Vec2::ZERO);
    parent->addChild(view);
    Layout* pages[2] = {Layout::create(), Layout::create()};
    for (Layout* page : pages) view->addPage(page);
    // A page's child that follows its page's size.
    Widget* filler = widget(Size(1, 1), Vec2::ZERO);
    pages[1]->addChild(filler);
    LayoutComponent* fillerComponent = LayoutComponent::create();
    // The component acts on the widget that owns it, so it is attached before the percentages are
    // set.
    filler->addComponent(fillerComponent);
    fillerComponent->setUsingPercentContentSize(true);
    fillerComponent->setPercentContentSize(Vec2(0.5f, 0.5f));

    LayoutComponent* component = LayoutComponent::create();
    view->addComponent(component);
    component->setUsingPercentContentSize(true);
    component->setPercentContentSize(Vec2(0.5f, 1));
    // This one call has to reach three levels: the view takes 0.5 x 400 = 200 by 1 x 300 = 300,
    // its pages take the view's size, and the filler takes half of its page.
    component->refreshLayout();
    EXPECT_EQ(view->getContentSize(), Size(200, 300));
    // Laid out at once: the pages follow the view without waiting for a visit.
    EXPECT_EQ(pages[0]->getContentSize(), Size(200, 300));
    // Pages stand side by side, so the second begins one view width to the right of the first.
    EXPECT_EQ(pages[1]->getPosition(), Vec2(200, 0));
    // Half of the page's new width of 200. The filler's own component is not refreshed by the
    // test, so the value shows that the refresh went down into the pages' children.
    EXPECT_FLOAT_EQ(filler->getContentSize().width, 100);
}

}  // namespace
