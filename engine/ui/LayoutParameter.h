#pragma once

#include <cstdint>

#include "base/Ref.h"

namespace fern {
namespace ui {

// Space kept free around a widget placed by a layout.
struct Margin {
    Margin() = default;
    Margin(float left, float top, float right, float bottom) : left(left), top(top), right(right), bottom(bottom) {}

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

}  // namespace ui
}  // namespace fern
