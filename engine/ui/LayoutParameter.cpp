/*
 * Creates layout parameters and copies their settings. clone() asks the concrete class for an
 * empty instance and then calls the virtual copyProperties, where each kind first lets the base
 * copy the margin and then adds its own fields.
 */
#include "ui/LayoutParameter.h"

#include <new>

namespace fern {
namespace ui {

// Returns null when no instance could be created.
LayoutParameter* LayoutParameter::clone() {
    LayoutParameter* copy = createCloneInstance();
    if (copy) copy->copyProperties(this);
    return copy;
}

void LayoutParameter::copyProperties(LayoutParameter* model) {
    _margin = model->_margin;
}

LinearLayoutParameter* LinearLayoutParameter::create() {
    return createWith(new (std::nothrow) LinearLayoutParameter());
}

LayoutParameter* LinearLayoutParameter::createCloneInstance() {
    return LinearLayoutParameter::create();
}

void LinearLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model)) _linearGravity = linear->_linearGravity;
}

RelativeLayoutParameter* RelativeLayoutParameter::create() {
    return createWith(new (std::nothrow) RelativeLayoutParameter());
}

LayoutParameter* RelativeLayoutParameter::createCloneInstance() {
    return RelativeLayoutParameter::create();
}

void RelativeLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        _relativeAlign = relative->_relativeAlign;
        // The copy keeps the same relative name. If it joins the original's layout, siblings that
        // name it are aligned to whichever comes first.
        _relativeLayoutName = relative->_relativeLayoutName;
        _relativeWidgetName = relative->_relativeWidgetName;
    }
}

}  // namespace ui
}  // namespace fern
