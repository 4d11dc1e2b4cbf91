/*
 * Computes where a layout's children go, as a column, as a row, or aligned to the layout or to a
 * named sibling, and applies the result with setPosition. Children without a parameter of the
 * manager's own kind are skipped. The linear managers walk the children once and carry a running
 * edge from one child to the next. The relative manager collects its widgets, then makes repeated
 * passes: calculateFinalPosition fills the _finalPosition fields, applyMargin shifts them, and the
 * placed mark lets widgets aligned to this one follow. Y grows upward, so moving down means
 * subtracting.
 */
#include "ui/LayoutManager.h"

#include <new>

#include "math/Vec2.h"
#include "scene/Node.h"
#include "ui/LayoutParameter.h"
#include "ui/LayoutProtocol.h"
#include "ui/Widget.h"

namespace fern {
namespace ui {

namespace {

// The linear parameter the node is placed by, or null.
LinearLayoutParameter* linearParameterOf(Node* node) {
    // A cast across to an unrelated base: a node that does not implement the protocol gives null
    // here. The second cast gives null for a missing parameter as well as for one of another kind.
    auto* carrier = dynamic_cast<LayoutParameterProtocol*>(node);
    return carrier ? dynamic_cast<LinearLayoutParameter*>(carrier->getLayoutParameter()) : nullptr;
}

// Null when the widget has no parameter or one of another kind. The helpers that use the result
// for _widget without a test rely on doLayout having tested it first.
RelativeLayoutParameter* relativeParameterOf(Widget* widget) {
    return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
}

}  // namespace

// ---- linear

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create() {
    return createWith(new (std::nothrow) LinearVerticalLayoutManager());
}

// Walks down from the layout's height, keeping in top the y where the next child's space begins.
// With height 300 and a child 40 high, anchor 0.5, top margin 10 and bottom margin 5, y is 280,
// the child is set at 270, and top becomes 270 - 20 - 5 = 245.
void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout) {
    const Size layoutSize = layout->getLayoutContentSize();
    // A retaining copy: moving a child may change the layout's children.
    const Vector<Node*> elements = layout->getLayoutElements();
    float top = layoutSize.height;
    for (Node* element : elements) {
        LinearLayoutParameter* parameter = linearParameterOf(element);
        // A skipped child leaves top unchanged, so it takes no space in the column.
        if (!parameter) continue;
        const Vec2 anchor = element->getAnchorPoint();
        const Size size = element->getContentSize();
        float x;
        switch (parameter->getGravity()) {
            case LinearLayoutParameter::LinearGravity::RIGHT:
                // The anchor is set back from the right edge by the part of the width that lies to
                // its right: layout width 200, child width 100 and anchor 0.25 give 200 - 75 =
                // 125.
                x = layoutSize.width - (1 - anchor.x) * size.width;
                break;
            case LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL:
                x = layoutSize.width / 2 - (0.5f - anchor.x) * size.width;
                break;
            // LEFT and NONE land here, and so do the vertical gravities, which have no meaning
            // across a column.
            default:
                x = anchor.x * size.width;
                break;
        }
        const float y = top - (1 - anchor.y) * size.height;
        const Margin& margin = parameter->getMargin();
        element->setPosition(Vec2(x + margin.left, y - margin.top));
        // The position already includes the top margin, so going down to the child's bottom edge
        // and then by the bottom margin is enough; subtracting the top margin again would count it
        // twice.
        top = element->getPosition().y - anchor.y * size.height - margin.bottom;
    }
}

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create() {
    return createWith(new (std::nothrow) LinearHorizontalLayoutManager());
}

// The row counterpart of the vertical manager: left is the x where the next child's space begins.
// It takes only Widget children, because it reads getRightBoundary to find where the next one
// starts.
void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout) {
    const Size layoutSize = layout->getLayoutContentSize();
    const Vector<Node*> elements = layout->getLayoutElements();
    float left = 0;
    for (Node* element : elements) {
        auto* widget = dynamic_cast<Widget*>(element);
        LinearLayoutParameter* parameter = widget ? linearParameterOf(widget) : nullptr;
        if (!parameter) continue;
        const Vec2 anchor = widget->getAnchorPoint();
        const Size size = widget->getContentSize();
        // The anchor sits its share of the width past the running edge: left 60, width 50 and
        // anchor 0.5 give 85, before the left margin is added.
        const float x = left + anchor.x * size.width;
        float y;
        switch (parameter->getGravity()) {
            case LinearLayoutParameter::LinearGravity::BOTTOM:
                y = anchor.y * size.height;
                break;
            case LinearLayoutParameter::LinearGravity::CENTER_VERTICAL:
                y = layoutSize.height / 2 - (0.5f - anchor.y) * size.height;
                break;
            // TOP and NONE land here, and so do the horizontal gravities, which have no meaning
            // across a row.
            default:
                y = layoutSize.height - (1 - anchor.y) * size.height;
                break;
        }
        const Margin& margin = parameter->getMargin();
        widget->setPosition(Vec2(x + margin.left, y - margin.top));
        // Read after setPosition, so the boundary already contains the left margin; only the right
        // margin is still to be added.
        left = widget->getRightBoundary() + margin.right;
    }
}

// ---- relative

RelativeLayoutManager* RelativeLayoutManager::create() {
    return createWith(new (std::nothrow) RelativeLayoutManager());
}

// Repeats passes until every chain of dependent widgets has had time to resolve. If A is aligned
// to B and B to C, and they are listed in that order, the first pass places C, the second B and
// the third A. Listed the other way round, one pass places all three, since a widget can use a
// sibling placed earlier in the same pass.
void RelativeLayoutManager::doLayout(LayoutProtocol* layout) {
    collectWidgets(layout);
    while (_unplacedChildCount > 0) {
        for (Widget* widget : _widgetChildren) {
            RelativeLayoutParameter* parameter = relativeParameterOf(widget);
            if (!parameter || parameter->_placed) continue;
            _widget = widget;
            // A widget that must wait keeps its old position and stays unmarked, so the next pass
            // tries it again.
            if (!calculateFinalPosition(layout)) continue;
            applyMargin();
            widget->setPosition(Vec2(_finalPositionX, _finalPositionY));
            // Set only after setPosition, because widgets aligned to this one read its boundaries
            // as soon as they see the mark.
            parameter->_placed = true;
        }
        // Counts passes, not placed widgets: it drops by one per pass however many were placed.
        // This ends the loop even when some can never be placed, and leaves zero for the next
        // collectWidgets, which adds to the counter without resetting it.
        --_unplacedChildCount;
    }
    // The working state belongs to one call; dropping it keeps the manager from holding on to the
    // widgets afterwards.
    _widgetChildren.clear();
    _widget = nullptr;
    _relativeWidgetParameter = nullptr;
}

void RelativeLayoutManager::collectWidgets(LayoutProtocol* layout) {
    Vector<Widget*> widgets;
    const Vector<Node*> elements = layout->getLayoutElements();
    for (Node* element : elements) {
        auto* widget = dynamic_cast<Widget*>(element);
        if (!widget) continue;
        // Marks left from an earlier layout must go, or doLayout would skip these widgets and they
        // would keep their old positions.
        if (RelativeLayoutParameter* parameter = relativeParameterOf(widget)) parameter->_placed = false;
        // Widgets without a relative parameter count too. That only adds passes that find nothing
        // to do.
        ++_unplacedChildCount;
        widgets.pushBack(widget);
    }
    _widgetChildren = std::move(widgets);
}

// Looks the name up among the collected widgets and takes the first match, so with duplicate names
// the earlier child wins. Needs _widget to have a relative parameter.
Widget* RelativeLayoutManager::findRelativeWidget() {
    _relativeWidgetParameter = nullptr;
    const std::string& name = relativeParameterOf(_widget)->getRelativeToWidgetName();
    // Without this test an empty name would match the first sibling that has no relative name.
    if (name.empty()) return nullptr;
    for (Widget* sibling : _widgetChildren) {
        RelativeLayoutParameter* parameter = relativeParameterOf(sibling);
        if (parameter && parameter->getRelativeName() == name) {
            _relativeWidgetParameter = parameter;
            return sibling;
        }
    }
    return nullptr;
}

// Works out the anchor position without margins, first for the alignments to the layout and then
// for those to a sibling. True means the _finalPosition fields can be used.
bool RelativeLayoutManager::calculateFinalPosition(LayoutProtocol* layout) {
    using Align = RelativeLayoutParameter::RelativeAlign;
    _finalPositionX = 0;
    _finalPositionY = 0;
    Widget* sibling = findRelativeWidget();
    const Align align = relativeParameterOf(_widget)->getAlign();
    // Relies on the LOCATION values being one unbroken range in the enum, after all the PARENT
    // values. Alignments to the layout never wait, even if a sibling is named.
    if (align >= Align::LOCATION_ABOVE_LEFTALIGN && align <= Align::LOCATION_BELOW_RIGHTALIGN) {
        // Without a sibling the widget goes to the origin; it waits while its sibling has no place yet.
        if (!sibling) return true;
        if (_relativeWidgetParameter && !_relativeWidgetParameter->_placed) return false;
    }

    const Size layoutSize = layout->getLayoutContentSize();
    const Vec2 anchor = _widget->getAnchorPoint();
    const float w = _widget->getContentSize().width;
    const float h = _widget->getContentSize().height;
    // The edges of the widget's rectangle for a given anchor position, read the other way round.
    const float leftX = anchor.x * w;                            // left edge at 0
    const float rightX = layoutSize.width - (1 - anchor.x) * w;  // right edge at the layout's
    // With a layout 400 wide and a widget 100 wide, anchor 0.5 gives 200 and anchor 0 gives 150:
    // the widget covers 150 to 250 either way.
    const float centerX = layoutSize.width / 2 - (0.5f - anchor.x) * w;
    const float topY = layoutSize.height - (1 - anchor.y) * h;  // top edge at the layout's
    const float bottomY = anchor.y * h;                         // bottom edge at 0
    const float centerY = layoutSize.height / 2 - (0.5f - anchor.y) * h;

    switch (align) {
        case Align::NONE:
        case Align::PARENT_TOP_LEFT:
            _finalPositionX = leftX;
            _finalPositionY = topY;
            break;
        case Align::PARENT_TOP_CENTER_HORIZONTAL:
            _finalPositionX = centerX;
            _finalPositionY = topY;
            break;
        case Align::PARENT_TOP_RIGHT:
            _finalPositionX = rightX;
            _finalPositionY = topY;
            break;
        case Align::PARENT_LEFT_CENTER_VERTICAL:
            _finalPositionX = leftX;
            _finalPositionY = centerY;
            break;
        case Align::CENTER_IN_PARENT:
            _finalPositionX = centerX;
            _finalPositionY = centerY;
            break;
        case Align::PARENT_RIGHT_CENTER_VERTICAL:
            _finalPositionX = rightX;
            _finalPositionY = centerY;
            break;
        case Align::PARENT_LEFT_BOTTOM:
            _finalPositionX = leftX;
            _finalPositionY = bottomY;
            break;
        case Align::PARENT_BOTTOM_CENTER_HORIZONTAL:
            _finalPositionX = centerX;
            _finalPositionY = bottomY;
            break;
        case Align::PARENT_RIGHT_BOTTOM:
            _finalPositionX = rightX;
            _finalPositionY = bottomY;
            break;
        // LOCATION alignments pass through with zeros and get their values from the second switch.
        default:
            break;
    }
    // An alignment to the layout is finished here, whether or not a named sibling was found.
    if (!sibling || align < Align::LOCATION_ABOVE_LEFTALIGN) return true;

    const float left = sibling->getLeftBoundary();
    const float right = sibling->getRightBoundary();
    const float bottom = sibling->getBottomBoundary();
    const float top = sibling->getTopBoundary();
    const Size siblingSize = sibling->getContentSize();
    // Left of the sibling's left edge, right of its right edge, centred on it; likewise up and down.
    const float besideLeftX = left - (1 - anchor.x) * w;
    // For a sibling from x 100 to 200 and a widget 60 wide with anchor 0.5, beside left is 70,
    // beside right 230, left aligned 130, right aligned 170 and centred 150.
    const float besideRightX = right + anchor.x * w;
    const float alignLeftX = left + anchor.x * w;
    const float alignRightX = right - (1 - anchor.x) * w;
    const float alignCenterX = left + siblingSize.width / 2 + anchor.x * w - w / 2;
    // For a sibling from y 100 to 150 and a widget 20 high with anchor 0.5, above is 160, below
    // 90, top aligned 140, bottom aligned 110 and centred 125.
    const float aboveY = top + anchor.y * h;
    const float belowY = bottom - (1 - anchor.y) * h;
    const float alignTopY = top - (1 - anchor.y) * h;
    const float alignBottomY = bottom + anchor.y * h;
    const float alignCenterY = bottom + siblingSize.height / 2 + anchor.y * h - h / 2;

    switch (align) {
        case Align::LOCATION_ABOVE_LEFTALIGN:
            _finalPositionX = alignLeftX;
            _finalPositionY = aboveY;
            break;
        case Align::LOCATION_ABOVE_CENTER:
            _finalPositionX = alignCenterX;
            _finalPositionY = aboveY;
            break;
        case Align::LOCATION_ABOVE_RIGHTALIGN:
            _finalPositionX = alignRightX;
            _finalPositionY = aboveY;
            break;
        case Align::LOCATION_LEFT_OF_TOPALIGN:
            _finalPositionX = besideLeftX;
            _finalPositionY = alignTopY;
            break;
        case Align::LOCATION_LEFT_OF_CENTER:
            _finalPositionX = besideLeftX;
            _finalPositionY = alignCenterY;
            break;
        case Align::LOCATION_LEFT_OF_BOTTOMALIGN:
            _finalPositionX = besideLeftX;
            _finalPositionY = alignBottomY;
            break;
        case Align::LOCATION_RIGHT_OF_TOPALIGN:
            _finalPositionX = besideRightX;
            _finalPositionY = alignTopY;
            break;
        case Align::LOCATION_RIGHT_OF_CENTER:
            _finalPositionX = besideRightX;
            _finalPositionY = alignCenterY;
            break;
        case Align::LOCATION_RIGHT_OF_BOTTOMALIGN:
            _finalPositionX = besideRightX;
            _finalPositionY = alignBottomY;
            break;
        case Align::LOCATION_BELOW_LEFTALIGN:
            _finalPositionX = alignLeftX;
            _finalPositionY = belowY;
            break;
        case Align::LOCATION_BELOW_CENTER:
            _finalPositionX = alignCenterX;
            _finalPositionY = belowY;
            break;
        case Align::LOCATION_BELOW_RIGHTALIGN:
            _finalPositionX = alignRightX;
            _finalPositionY = belowY;
            break;
        default:
            break;
    }
    return true;
}

// Shifts the computed position by the widget's own margins; the sibling's margins play no part.
// PARENT_RIGHT_BOTTOM with right margin 10 and bottom margin 5 moves it 10 left and 5 up, while a
// centred axis is not shifted.
void RelativeLayoutManager::applyMargin() {
    // Which margin moves the widget along each axis: the one on the side it is aligned to.
    enum Shift : int8_t { NO_SHIFT, ADD_LEFT, SUB_RIGHT, SUB_TOP, ADD_BOTTOM };
    struct Step {
        Shift x, y;
    };
    // Indexed by the numeric value of RelativeAlign, so the rows must keep the enum's order, and a
    // new enum value needs its row at the same place.
    static const Step steps[] = {
        {ADD_LEFT, SUB_TOP},      // NONE
        {ADD_LEFT, SUB_TOP},      // PARENT_TOP_LEFT
        {NO_SHIFT, SUB_TOP},      // PARENT_TOP_CENTER_HORIZONTAL
        {SUB_RIGHT, SUB_TOP},     // PARENT_TOP_RIGHT
        {ADD_LEFT, NO_SHIFT},     // PARENT_LEFT_CENTER_VERTICAL
        {NO_SHIFT, NO_SHIFT},     // CENTER_IN_PARENT
        {SUB_RIGHT, NO_SHIFT},    // PARENT_RIGHT_CENTER_VERTICAL
        {ADD_LEFT, ADD_BOTTOM},   // PARENT_LEFT_BOTTOM
        {NO_SHIFT, ADD_BOTTOM},   // PARENT_BOTTOM_CENTER_HORIZONTAL
        {SUB_RIGHT, ADD_BOTTOM},  // PARENT_RIGHT_BOTTOM
        {ADD_LEFT, ADD_BOTTOM},   // LOCATION_ABOVE_LEFTALIGN
        {NO_SHIFT, ADD_BOTTOM},   // LOCATION_ABOVE_CENTER
        {SUB_RIGHT, ADD_BOTTOM},  // LOCATION_ABOVE_RIGHTALIGN
        {SUB_RIGHT, SUB_TOP},     // LOCATION_LEFT_OF_TOPALIGN
        {SUB_RIGHT, NO_SHIFT},    // LOCATION_LEFT_OF_CENTER
        {SUB_RIGHT, ADD_BOTTOM},  // LOCATION_LEFT_OF_BOTTOMALIGN
        {ADD_LEFT, SUB_TOP},      // LOCATION_RIGHT_OF_TOPALIGN
        {ADD_LEFT, NO_SHIFT},     // LOCATION_RIGHT_OF_CENTER
        {ADD_LEFT, ADD_BOTTOM},   // LOCATION_RIGHT_OF_BOTTOMALIGN
        {ADD_LEFT, SUB_TOP},      // LOCATION_BELOW_LEFTALIGN
        {NO_SHIFT, SUB_TOP},      // LOCATION_BELOW_CENTER
        {SUB_RIGHT, SUB_TOP},     // LOCATION_BELOW_RIGHTALIGN
    };
    RelativeLayoutParameter* parameter = relativeParameterOf(_widget);
    // The unsigned cast turns a negative value into a very large one, so the single test below
    // rejects values on both sides of the table.
    const auto index = static_cast<uint32_t>(parameter->getAlign());
    if (index >= sizeof(steps) / sizeof(steps[0])) return;
    const Margin& margin = parameter->getMargin();
    // Every return must be a float for the lambda's return type to be deduced, hence 0.0f rather
    // than 0.
    auto shift = [&margin](Shift s) {
        switch (s) {
            case ADD_LEFT:
                return margin.left;
            case SUB_RIGHT:
                return -margin.right;
            case SUB_TOP:
                return -margin.top;
            case ADD_BOTTOM:
                return margin.bottom;
            case NO_SHIFT:
                break;
        }
        return 0.0f;
    };
    _finalPositionX += shift(steps[index].x);
    _finalPositionY += shift(steps[index].y);
}

}  // namespace ui
}  // namespace fern
