/*
 * Keeps a node's size and position in step with its parent's content size. The setters store a
 * fraction and, when the owner has a parent, resize it and re-measure its margins. The refresh
 * pass goes the other way: it turns the stored margins and fractions into a size and position,
 * then carries the layout on to the owner's children. The two axes are worked out independently,
 * each from its own edge mode and flags.
 */
#include "ui/LayoutComponent.h"

#include <algorithm>
#include <new>
#include <typeinfo>

#include "scene/Node.h"
#include "ui/Helper.h"
#include "ui/PageView.h"

namespace fern {
namespace ui {

LayoutComponent* LayoutComponent::create() {
    return createWith(new (std::nothrow) LayoutComponent(), &LayoutComponent::init);
}

LayoutComponent::LayoutComponent() {
    setName(COMPONENT_NAME);
}

// Switches the flags only; the owner keeps its size until a later percent setter or layout pass.
void LayoutComponent::setUsingPercentContentSize(bool isUsed) {
    _usingPercentWidth = _usingPercentHeight = isUsed;
}

void LayoutComponent::setPercentContentSize(const Vec2& percent) {
    setPercentWidth(percent.x);
    setPercentHeight(percent.y);
}

// The value is a fraction of the parent: 0.5 under a parent 400 wide gives 200. It is stored even
// without a parent, and the resize does not depend on the using-percent flag.
void LayoutComponent::setPercentWidth(float percentWidth) {
    _percentWidth = percentWidth;
    Node* parent = _owner ? _owner->getParent() : nullptr;
    if (!parent) return;
    Size size = _owner->getContentSize();
    size.width = parent->getContentSize().width * _percentWidth;
    _owner->setContentSize(size);
    // The new width shifts the owner's edges around its anchor, so the margins must be measured
    // again. With position 100 and anchor 0.5, growing from 40 to 80 moves the left margin from 80
    // to 60; with the old margin, a left-pinned pass would move the node to 120.
    refreshHorizontalMargin();
}

void LayoutComponent::setPercentHeight(float percentHeight) {
    _percentHeight = percentHeight;
    Node* parent = _owner ? _owner->getParent() : nullptr;
    if (!parent) return;
    Size size = _owner->getContentSize();
    size.height = parent->getContentSize().height * _percentHeight;
    _owner->setContentSize(size);
    refreshVerticalMargin();
}

// Measures from the owner's edges, not its anchor point: position 100, anchor 0.5 and width 40 in
// a parent 300 wide give margins of 80 and 180. A margin is negative where the owner overhangs the
// parent.
void LayoutComponent::refreshHorizontalMargin() {
    Node* parent = _owner ? _owner->getParent() : nullptr;
    if (!parent) return;
    const Vec2& position = _owner->getPosition();
    const float anchor = _owner->getAnchorPoint().x;
    const float width = _owner->getContentSize().width;
    _leftMargin = position.x - anchor * width;
    _rightMargin = parent->getContentSize().width - (position.x + (1 - anchor) * width);
}

void LayoutComponent::refreshVerticalMargin() {
    Node* parent = _owner ? _owner->getParent() : nullptr;
    if (!parent) return;
    const Vec2& position = _owner->getPosition();
    const float anchor = _owner->getAnchorPoint().y;
    const float height = _owner->getContentSize().height;
    _bottomMargin = position.y - anchor * height;
    _topMargin = parent->getContentSize().height - (position.y + (1 - anchor) * height);
}

// Does nothing while inactive or without a parent. In each branch that places by a margin, the
// size is settled first, because the anchor offset depends on it.
void LayoutComponent::refreshLayout() {
    Node* parent = _owner ? _owner->getParent() : nullptr;
    if (!_actived || !parent) return;

    const Size& parentSize = parent->getContentSize();
    const Vec2& anchor = _owner->getAnchorPoint();
    Vec2 position = _owner->getPosition();
    Size size = _owner->getContentSize();

    switch (_horizontalEdge) {
        case HorizontalEdge::NONE:
            if (_usingStretchWidth && !_isPercentOnly) {
                size.width = parentSize.width * _percentWidth;
                position.x = _leftMargin + anchor.x * size.width;
            } else {
                // Percent-only mode also lands here, even with stretch on; in the pinned and
                // centred modes it leaves the axis untouched.
                if (_usingPositionPercentX) position.x = parentSize.width * _positionPercentX;
                if (_usingPercentWidth) size.width = parentSize.width * _percentWidth;
            }
            break;
        case HorizontalEdge::LEFT:
            if (_isPercentOnly) break;
            if (_usingPercentWidth || _usingStretchWidth) size.width = parentSize.width * _percentWidth;
            position.x = _leftMargin + anchor.x * size.width;
            break;
        case HorizontalEdge::RIGHT:
            if (_isPercentOnly) break;
            if (_usingPercentWidth || _usingStretchWidth) size.width = parentSize.width * _percentWidth;
            // Parent 400, margin 20, anchor 0.5 and width 100 give 330, so the right edge lies at
            // 380.
            position.x = parentSize.width - (_rightMargin + (1 - anchor.x) * size.width);
            break;
        case HorizontalEdge::CENTER:
            if (_isPercentOnly) break;
            if (_usingStretchWidth) {
                // Margins of 30 and 50 in a parent of 400 leave 320; margins wider than the parent
                // give zero rather than a negative width.
                size.width = std::max(parentSize.width - _leftMargin - _rightMargin, 0.0f);
                position.x = _leftMargin + anchor.x * size.width;
            } else {
                if (_usingPercentWidth) size.width = parentSize.width * _percentWidth;
                // Applies whether or not the position-percent flag is set, and places the anchor
                // point, not the node's middle.
                position.x = parentSize.width * _positionPercentX;
            }
            break;
    }

    // Mirrors the horizontal rules, with the bottom margin measured from the parent's origin and
    // the top margin from its far side.
    switch (_verticalEdge) {
        case VerticalEdge::NONE:
            if (_usingStretchHeight && !_isPercentOnly) {
                size.height = parentSize.height * _percentHeight;
                position.y = _bottomMargin + anchor.y * size.height;
            } else {
                if (_usingPositionPercentY) position.y = parentSize.height * _positionPercentY;
                if (_usingPercentHeight) size.height = parentSize.height * _percentHeight;
            }
            break;
        case VerticalEdge::BOTTOM:
            if (_isPercentOnly) break;
            if (_usingPercentHeight || _usingStretchHeight) size.height = parentSize.height * _percentHeight;
            position.y = _bottomMargin + anchor.y * size.height;
            break;
        case VerticalEdge::TOP:
            if (_isPercentOnly) break;
            if (_usingPercentHeight || _usingStretchHeight) size.height = parentSize.height * _percentHeight;
            position.y = parentSize.height - (_topMargin + (1 - anchor.y) * size.height);
            break;
        case VerticalEdge::CENTER:
            if (_isPercentOnly) break;
            if (_usingStretchHeight) {
                size.height = std::max(parentSize.height - _topMargin - _bottomMargin, 0.0f);
                position.y = _bottomMargin + anchor.y * size.height;
            } else {
                if (_usingPercentHeight) size.height = parentSize.height * _percentHeight;
                position.y = parentSize.height * _positionPercentY;
            }
            break;
    }

    _owner->setPosition(position);
    _owner->setContentSize(size);
    // A page view places its pages itself; only then do their own children follow. Subclasses of it may
    // place pages differently and are left to the plain pass.
    if (typeid(*_owner) == typeid(PageView)) {
        auto* pageView = static_cast<PageView*>(_owner);
        pageView->forceDoLayout();
        const Vector<Layout*> pages = pageView->getPages();
        for (Layout* page : pages) Helper::doLayout(page);
    } else {
        Helper::doLayout(_owner);
    }
}

}  // namespace ui
}  // namespace fern
