/*
 * Checks that the renderer's table of GL extension functions follows the platform's current
 * context. Creating a surface view makes its context current and fills the table, and
 * makeGLContextCurrent switches both together. Destroying the view whose context is current
 * empties both again. The tests compare the table with the context's own extensions after each of
 * these steps.
 */
#include "platform/ios/CurrentGLContext.h"

#include <gtest/gtest.h>

#include "host/gl/GLContext.h"
#include "platform/ios/FernEAGLView.h"
#include "platform/GLExtensionFunctions.h"
#include "renderer/GLStateCache.h"

namespace {

namespace GL = fern::GL;

// The renderer's table holds exactly the entry points the platform found for `context`.
void expectTableOf(const host::GLContext& context) {
    const host::GLExtensions& found = context.extensions();
    const fern::GLExtensionFunctions& table = GL::extensions();
    EXPECT_EQ(table.genVertexArraysOES, found.genVertexArraysOES);
    EXPECT_EQ(table.bindVertexArrayOES, found.bindVertexArrayOES);
    EXPECT_EQ(table.deleteVertexArraysOES, found.deleteVertexArraysOES);
    EXPECT_EQ(table.mapBufferOES, found.mapBufferOES);
    EXPECT_EQ(table.unmapBufferOES, found.unmapBufferOES);
}

// Checks the two queries as well as raw pointers, since renderer code may rely on either to decide
// whether an extension can be used.
void expectEmptyTable() {
    const fern::GLExtensionFunctions& table = GL::extensions();
    EXPECT_FALSE(table.hasVertexArrayObject());
    EXPECT_FALSE(table.hasMapBuffer());
    EXPECT_EQ(table.genVertexArraysOES, nullptr);
    EXPECT_EQ(table.mapBufferOES, nullptr);
}

TEST(CurrentGLContextTest, TheSurfaceViewHandsItsContextsExtensionsToTheRendererUntilItGoes) {
    expectEmptyTable();
    auto view = FernEAGLView::viewWithFrame({{0, 0}, {32, 32}}, "EAGLColorFormatRGBA8");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->context(), nullptr);
    // The driver offers both extensions, so a copy that dropped one would show.
    ASSERT_TRUE(view->context()->extensions().hasVertexArrayObject());
    ASSERT_TRUE(view->context()->extensions().hasMapBuffer());
    expectTableOf(*view->context());

    // The view's end must clear the table too, or the renderer would keep entry points of a
    // context that is gone.
    view.reset();
    EXPECT_EQ(host::GLContext::currentContext(), nullptr);
    expectEmptyTable();
}

TEST(CurrentGLContextTest, TheTableFollowsTheContextMadeCurrent) {
    auto view = FernEAGLView::viewWithFrame({{0, 0}, {32, 32}}, "EAGLColorFormatRGBA8");
    ASSERT_NE(view, nullptr);

    // Null is a valid argument: it succeeds and empties the table while the view and its context
    // live on.
    EXPECT_TRUE(fern::makeGLContextCurrent(nullptr));
    expectEmptyTable();

    EXPECT_TRUE(fern::makeGLContextCurrent(view->context()));
    EXPECT_EQ(host::GLContext::currentContext(), view->context());
    expectTableOf(*view->context());
    EXPECT_TRUE(GL::extensions().hasVertexArrayObject());

    // A second surface takes over, and when it goes the table empties with the platform's current context.
    auto second = FernEAGLView::viewWithFrame({{0, 0}, {16, 16}}, "EAGLColorFormatRGBA8");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(host::GLContext::currentContext(), second->context());
    expectTableOf(*second->context());
    second.reset();
    expectEmptyTable();

    // The first context outlived the second surface but did not become current by itself, so it
    // has to be chosen again before the table fills.
    EXPECT_TRUE(fern::makeGLContextCurrent(view->context()));
    expectTableOf(*view->context());
}

}  // namespace
