#pragma once

#include <cstdint>

#include "base/Ref.h"
#include "base/Vector.h"
#include "ui/Widget.h"

namespace fern {
namespace ui {

class LayoutProtocol;
class RelativeLayoutParameter;

// Places the widget children of a layout for one layout pass. Managers set positions only, never sizes;
// a child is placed by its anchor point in the layout's coordinates, without its scale.
class LayoutManager : public Ref {
public:
    virtual void doLayout(LayoutProtocol* layout) = 0;

protected:
    LayoutManager() = default;
};

// A column from the layout's top down. Each child with a linear parameter takes its top margin, its height
// and its bottom margin; its gravity puts it at the left, right or middle, moved right by its left margin.
class LinearVerticalLayoutManager : public LayoutManager {
public:
    static LinearVerticalLayoutManager* create();

    void doLayout(LayoutProtocol* layout) override;

private:
    LinearVerticalLayoutManager() = default;
};

// A row from the layout's left edge. Each widget child with a linear parameter takes its left margin, its
// width and its right margin; its gravity puts it at the top, bottom or middle, moved down by its top margin.
class LinearHorizontalLayoutManager : public LayoutManager {
public:
    static LinearHorizontalLayoutManager* create();

    void doLayout(LayoutProtocol* layout) override;

private:
    LinearHorizontalLayoutManager() = default;
};

// Places each widget child with a relative parameter against the layout or against a named sibling. A widget
// whose sibling has no place yet waits for a later pass; there are as many passes as widget children, so
// siblings that name each other in a circle are left where they were.
class RelativeLayoutManager : public LayoutManager {
public:
    static RelativeLayoutManager* create();

    ~RelativeLayoutManager() override = default;

    void doLayout(LayoutProtocol* layout) override;

private:
    RelativeLayoutManager() = default;

    // Collects the widget children, counts them and marks them all not placed.
    void collectWidgets(LayoutProtocol* layout);
    // The sibling the widget being placed is aligned against, or null; remembers its parameter.
    Widget* findRelativeWidget();
    // False while the sibling has no place yet in this pass.
    bool calculateFinalPosition(LayoutProtocol* layout);
    void applyMargin();

    int64_t _unplacedChildCount = 0;
    Vector<Widget*> _widgetChildren;
    Widget* _widget = nullptr;  // being placed
    float _finalPositionX = 0;
    float _finalPositionY = 0;
    RelativeLayoutParameter* _relativeWidgetParameter = nullptr;  // of the sibling found
};

}  // namespace ui
}  // namespace fern
