#include "platform/GLView.h"

namespace fern {

void GLView::setFrameSize(float width, float height) {
    _screenSize = Size(width, height);
    _designResolutionSize = _screenSize;
}

}  // namespace fern
