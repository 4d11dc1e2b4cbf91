#include "ui/EditBox.h"

#include <new>

namespace fern {
namespace ui {

EditBox* EditBox::create() {
    auto* editBox = new (std::nothrow) EditBox();
    if (!editBox) return nullptr;
    if (!editBox->init()) {
        delete editBox;
        return nullptr;
    }
    editBox->autorelease();
    return editBox;
}

}  // namespace ui
}  // namespace fern
