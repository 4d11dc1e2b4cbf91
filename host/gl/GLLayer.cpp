/*
 * Computes the drawable's pixel size from the view on each call, storing nothing, and has
 * GLContext forget the layer when it is destroyed.
 */
#include "host/gl/GLLayer.h"

#include <algorithm>
#include <cmath>

#include "host/gl/GLContext.h"
#include "host/views/View.h"

namespace host {

GLLayer::~GLLayer() {
    GLContext::forgetLayer(*this);
}

// Halves round away from zero: 100.5 points at scale 1 give 101 pixels.
int GLLayer::drawableWidth() const {
    return std::max(0, static_cast<int>(std::lround(_view.bounds().size.width * _view.contentScaleFactor())));
}

int GLLayer::drawableHeight() const {
    return std::max(0,
                    static_cast<int>(std::lround(_view.bounds().size.height * _view.contentScaleFactor())));
}

}  // namespace host
