#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"

namespace fern {
namespace ui {

// Space kept free around a widget placed by a layout.
struct Margin {
    Margin() = default;
    Margin(float left, float top, float right, float bottom)
        : left(left), top(top), right(right), bottom(bottom) {}

    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

class LayoutParameter;

// What a layout asks of the widgets it arranges: the parameter for the layout's kind.
class LayoutParameterProtocol {
public:
    virtual ~LayoutParameterProtocol() = default;
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

// Where a layout should put one widget. A widget keeps one parameter per kind and uses the one it was last
// given.
class LayoutParameter : public Ref {
public:
    enum class Type : int32_t {
        NONE = 0,
        LINEAR = 1,
        RELATIVE = 2,
    };

    // A new autoreleased parameter of the same kind with this one's settings.
    LayoutParameter* clone();

    void setMargin(const Margin& margin) { _margin = margin; }
    const Margin& getMargin() const { return _margin; }
    Type getLayoutType() const { return _layoutParameterType; }

    // An empty autoreleased parameter of the same kind.
    virtual LayoutParameter* createCloneInstance() = 0;
    // The margin always; the kind's own settings only from a model of the same kind.
    virtual void copyProperties(LayoutParameter* model);

protected:
    explicit LayoutParameter(Type type) : _layoutParameterType(type) {}

    Margin _margin;
    Type _layoutParameterType;
};

// For the linear layouts: which side or centre line across the layout's axis the widget keeps to.
class LinearLayoutParameter : public LayoutParameter {
public:
    enum class LinearGravity : int32_t {
        NONE = 0,
        LEFT = 1,
        TOP = 2,
        RIGHT = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
        CENTER_HORIZONTAL = 6,
    };

    static LinearLayoutParameter* create();

    void setGravity(LinearGravity gravity) { _linearGravity = gravity; }
    LinearGravity getGravity() const { return _linearGravity; }

    LayoutParameter* createCloneInstance() override;
    void copyProperties(LayoutParameter* model) override;

protected:
    LinearLayoutParameter() : LayoutParameter(Type::LINEAR) {}

    LinearGravity _linearGravity = LinearGravity::NONE;
};

// For the relative layout: where the widget goes against the layout or against a sibling that carries the
// relative name this one is placed against.
class RelativeLayoutParameter : public LayoutParameter {
public:
    enum class RelativeAlign : int32_t {
        NONE = 0,
        PARENT_TOP_LEFT = 1,
        PARENT_TOP_CENTER_HORIZONTAL = 2,
        PARENT_TOP_RIGHT = 3,
        PARENT_LEFT_CENTER_VERTICAL = 4,
        CENTER_IN_PARENT = 5,
        PARENT_RIGHT_CENTER_VERTICAL = 6,
        PARENT_LEFT_BOTTOM = 7,
        PARENT_BOTTOM_CENTER_HORIZONTAL = 8,
        PARENT_RIGHT_BOTTOM = 9,
        LOCATION_ABOVE_LEFTALIGN = 10,
        LOCATION_ABOVE_CENTER = 11,
        LOCATION_ABOVE_RIGHTALIGN = 12,
        LOCATION_LEFT_OF_TOPALIGN = 13,
        LOCATION_LEFT_OF_CENTER = 14,
        LOCATION_LEFT_OF_BOTTOMALIGN = 15,
        LOCATION_RIGHT_OF_TOPALIGN = 16,
        LOCATION_RIGHT_OF_CENTER = 17,
        LOCATION_RIGHT_OF_BOTTOMALIGN = 18,
        LOCATION_BELOW_LEFTALIGN = 19,
        LOCATION_BELOW_CENTER = 20,
        LOCATION_BELOW_RIGHTALIGN = 21,
    };

    static RelativeLayoutParameter* create();

    void setAlign(RelativeAlign align) { _relativeAlign = align; }
    RelativeAlign getAlign() const { return _relativeAlign; }
    // The relative name of the sibling this widget is placed against.
    void setRelativeToWidgetName(const std::string& name) { _relativeWidgetName = name; }
    const std::string& getRelativeToWidgetName() const { return _relativeWidgetName; }
    // This widget's name for relative placement, apart from its node name.
    void setRelativeName(const std::string& name) { _relativeLayoutName = name; }
    const std::string& getRelativeName() const { return _relativeLayoutName; }
    // Whether the relative layout has placed the widget in its current pass.
    bool isPlaced() const { return _placed; }

    LayoutParameter* createCloneInstance() override;
    // Not the placed flag: a copy is placed by its own layout pass.
    void copyProperties(LayoutParameter* model) override;

protected:
    RelativeLayoutParameter() : LayoutParameter(Type::RELATIVE) {}

    RelativeAlign _relativeAlign = RelativeAlign::NONE;
    std::string _relativeWidgetName;
    std::string _relativeLayoutName;
    bool _placed = false;

    friend class RelativeLayoutManager;
};

}  // namespace ui
}  // namespace fern
