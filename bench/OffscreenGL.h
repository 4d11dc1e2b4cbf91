#pragma once

#include <cstdlib>
#include <memory>

#include "base/Director.h"
#include "platform/GLView.h"
#include "platform/ios/FernEAGLView.h"
#include "platform/ios/GLViewImpl.h"

namespace fern_bench {

// The engine's GL view on an offscreen surface of 320 x 480 pixels, attached to the director for the
// life of the benchmark program.
inline fern::GLViewImpl* offscreenGLView() {
    static fern::GLViewImpl* view = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        fern::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8});
        fern::GLViewImpl::convertAttrs();
        static std::unique_ptr<FernEAGLView> eaglView =
            FernEAGLView::viewWithFrame({{0, 0}, {320, 480}}, fern::GLViewImpl::_pixelFormat,
                                        fern::GLViewImpl::_depthFormat, false, false, 0);
        eaglView->setContentScaleFactor(1);
        fern::GLViewImpl* glView = fern::GLViewImpl::createWithEAGLView(eaglView.get());
        glView->retain();
        fern::Director::getInstance()->setOpenGLView(glView);
        eaglView->layoutIfNeeded();
        return glView;
    }();
    return view;
}

}  // namespace fern_bench
