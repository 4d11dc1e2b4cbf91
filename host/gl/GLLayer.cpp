#include "host/gl/GLLayer.h"

#include <algorithm>
#include <cmath>

#include "host/views/View.h"

namespace host {

int GLLayer::drawableWidth() const {
    return std::max(0, static_cast<int>(std::lround(view_.bounds().size.width * view_.contentScaleFactor())));
}

int GLLayer::drawableHeight() const {
    return std::max(0,
                    static_cast<int>(std::lround(view_.bounds().size.height * view_.contentScaleFactor())));
}

}  // namespace host
