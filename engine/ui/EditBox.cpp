#include "ui/EditBox.h"

#include <new>

namespace fern {
namespace ui {

EditBox* EditBox::create() {
    return createWith(new (std::nothrow) EditBox(), &EditBox::init);
}

}  // namespace ui
}  // namespace fern
