#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/ios/CurrentGLContext.h"
#include "platform/ios/FernEAGLView.h"

namespace fern_test {

// Two surfaces, each with a context of its own, for what GL names do under a context not their own; the
// second is current once made.
class TwoGLContexts : public ::testing::Test {
protected:
    void SetUp() override {
        mine = FernEAGLView::viewWithFrame({{0, 0}, {16, 16}}, "EAGLColorFormatRGBA8");
        other = FernEAGLView::viewWithFrame({{0, 0}, {16, 16}}, "EAGLColorFormatRGBA8");
        ASSERT_NE(mine, nullptr);
        ASSERT_NE(other, nullptr);
    }
    void makeCurrent(const std::unique_ptr<FernEAGLView>& view) {
        ASSERT_TRUE(fern::makeGLContextCurrent(view->context()));
    }

    std::unique_ptr<FernEAGLView> mine;
    std::unique_ptr<FernEAGLView> other;
};

}  // namespace fern_test
