#pragma once

#include <cstdint>

#include "base/Component.h"
#include "math/Vec2.h"

namespace fern {
namespace ui {

// Holds a node's place and size relative to its parent's content size: pinned to an edge with a margin,
// centred, at a percentage, stretched between two margins, or sized as a percentage of the parent. The node
// carries it under the name "__ui_layout".
class LayoutComponent : public Component {
public:
    enum class HorizontalEdge : int32_t {
        NONE = 0,
        LEFT = 1,
        RIGHT = 2,
        CENTER = 3,
    };
    enum class VerticalEdge : int32_t {
        NONE = 0,
        BOTTOM = 1,
        TOP = 2,
        CENTER = 3,
    };

    // The name a node carries the component under.
    static constexpr const char* COMPONENT_NAME = "__ui_layout";

    static LayoutComponent* create();

    LayoutComponent();

    void setUsingPercentContentSize(bool isUsed);
    void setPercentContentSize(const Vec2& percent);
    // Store the percentage and, under a parent, resize the owner at once.
    void setPercentWidth(float percentWidth);
    void setPercentHeight(float percentHeight);

    // The margins again from the owner's current place and size.
    void refreshHorizontalMargin();
    void refreshVerticalMargin();

    // Applies the edges, margins and percentages to the owner, then to the owner's children that carry
    // a component of their own.
    void refreshLayout();

protected:
    HorizontalEdge _horizontalEdge = HorizontalEdge::NONE;
    VerticalEdge _verticalEdge = VerticalEdge::NONE;

    float _leftMargin = 0;
    float _rightMargin = 0;
    float _bottomMargin = 0;
    float _topMargin = 0;

    bool _usingPositionPercentX = false;
    float _positionPercentX = 0;
    bool _usingPositionPercentY = false;
    float _positionPercentY = 0;

    bool _usingStretchWidth = false;
    bool _usingStretchHeight = false;

    float _percentWidth = 0;
    bool _usingPercentWidth = false;
    float _percentHeight = 0;
    bool _usingPercentHeight = false;

    bool _actived = true;
    bool _isPercentOnly = false;
};

}  // namespace ui
}  // namespace fern
