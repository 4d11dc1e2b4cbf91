/*
 * Checks that a GL context sizes a renderbuffer from a view's layer, presents it without a
 * display, and offers extension functions only when they are both advertised and found. The
 * fixture makes a context current and leaves a framebuffer and its colour renderbuffer bound;
 * tests then ask for storage from a layer before they draw or query. GL calls act on whatever is
 * current and bound, so a test that unbinds either must put it back before later steps and
 * teardown. The extension table tests need no context, as they feed the loader plain strings and a
 * lookup function.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "host/gl/GLContext.h"
#include "host/gl/GLLayer.h"
#include "host/views/Screen.h"
#include "host/views/View.h"
#include "support/GLRecorder.h"
#include "support/SanitizerHeap.h"

namespace {

// Takes the second field of statm, the resident set in pages, and scales it to bytes. A file that
// can't be opened or parsed gives 0.
long residentBytes() {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        long size = 0;
        if (std::fscanf(statm, "%ld %ld", &size, &pages) != 2) pages = 0;
        std::fclose(statm);
    }
    return pages * sysconf(_SC_PAGESIZE);
}

class GLContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = host::GLContext::create();
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(host::GLContext::setCurrentContext(context.get()));
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &color);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        // The renderbuffer has no storage yet, so the framebuffer stays incomplete until a test
        // allocates some. The attachment is to the object, so storage given later shows through
        // it.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    }
    void TearDown() override {
        // gtest runs TearDown even when an assertion in SetUp failed, so there may be no context
        // to clean up.
        if (!context) return;
        glDeleteRenderbuffers(1, &depth);
        glDeleteRenderbuffers(1, &color);
        glDeleteFramebuffers(1, &framebuffer);
        // Comes after the deletes, which need a current context, and before the fixture's members
        // are destroyed, so the context is no longer current when its owner frees it.
        host::GLContext::setCurrentContext(nullptr);
    }

    // One packed buffer serves both attachment points, since core ES 2.0 has no combined one. The
    // size must equal the colour buffer's or the framebuffer is incomplete. The colour buffer is
    // bound again at the end because storage and present calls work on the bound renderbuffer.
    void attachDepthStencil(GLsizei width, GLsizei height) {
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
    }

    // Reports on whichever renderbuffer is bound, and gives 0 if the query fails.
    static GLint renderbufferParameter(GLenum name) {
        GLint value = 0;
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, name, &value);
        return value;
    }

    std::unique_ptr<host::GLContext> context;
    GLuint framebuffer = 0;
    GLuint color = 0;
    // Stays 0 in tests that attach no depth buffer; glDeleteRenderbuffers ignores that name.
    GLuint depth = 0;
};

TEST_F(GLContextTest, LayerBackedFramebufferClearsToRed) {
    host::View view({{0, 0}, {320, 568}}, host::View::Backing::GL);
    view.setContentScaleFactor(2);
    ASSERT_TRUE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, *view.glLayer()));
    // The storage is in pixels, the frame in points: 320 x 2 = 640 and 568 x 2 = 1136.
    EXPECT_EQ(renderbufferParameter(GL_RENDERBUFFER_WIDTH), 640);
    EXPECT_EQ(renderbufferParameter(GL_RENDERBUFFER_HEIGHT), 1136);
    EXPECT_EQ(renderbufferParameter(GL_RENDERBUFFER_INTERNAL_FORMAT), GL_RGBA8_OES);

    attachDepthStencil(640, 1136);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    GLint depthBits = 0;
    GLint stencilBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_EQ(depthBits, 24);
    EXPECT_EQ(stencilBits, 8);

    glViewport(0, 0, 640, 1136);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Offscreen, presenting changes nothing that the frame's reader sees.
    ASSERT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER));
    // Presenting must leave the caller's framebuffer bound, because the pixel reads below go to
    // the bound one.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), framebuffer);

    // The second probe is the last column and row of 640 by 1136, so a clear that reached only
    // part of the storage would show there.
    for (const auto& probe : {std::pair<int, int>{10, 10}, {639, 1135}}) {
        std::uint8_t pixel[4] = {};
        glReadPixels(probe.first, probe.second, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], 255);
        EXPECT_EQ(pixel[1], 0);
        EXPECT_EQ(pixel[2], 0);
        EXPECT_EQ(pixel[3], 255);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Without a display no swap ends the frame: presenting hands it to the driver, which keeps only a few in
// flight. Held back, frames made faster than the driver rasterises them would pile up in its memory.
TEST_F(GLContextTest, FramesPresentedWithoutADisplayDoNotPileUp) {
    if (fern_test::sanitizerHeap()) GTEST_SKIP() << "the sanitizer's allocator is not the C library's heap";
    host::View view({{0, 0}, {320, 568}}, host::View::Backing::GL);
    view.setContentScaleFactor(2);
    ASSERT_TRUE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, *view.glLayer()));
    ASSERT_FALSE(host::Screen::main().hasDisplay());
    // Each frame covers the screen a few times over, as a game's layers do.
    const GLuint program = glCreateProgram();
    // Deleting an attached shader only marks it; it lives until the program goes, so
    // glDeleteProgram at the end releases both.
    const auto attach = [program](GLenum kind, const char* source) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    };
    attach(GL_VERTEX_SHADER, "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }");
    attach(GL_FRAGMENT_SHADER, "precision mediump float; uniform vec4 c; void main() { gl_FragColor = c; }");
    // An attribute binding takes effect at the next link, so it must come before glLinkProgram.
    // Slot 0 is the one the vertex array uses.
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    glUseProgram(program);
    const GLfloat screen[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // With no buffer bound, the pointer refers to client memory that is read at each draw, so the
    // array must outlive the last call to present.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, screen);
    glEnableVertexAttribArray(0);
    const GLint colour = glGetUniformLocation(program, "c");
    const auto present = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            for (int layer = 0; layer < 4; ++layer) {
                // Red flips between frames and green steps through 0, 0.25, 0.5 and 0.75 within
                // one, so no draw repeats the colour of the draw before it.
                glUniform4f(colour, static_cast<float>(i % 2), static_cast<float>(layer) / 4, 0, 1);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
            ASSERT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER));
        }
    };
    // The driver's first frames settle its own pools (they grow with the machine's cores); a pile-up
    // is what goes on growing after them, round after round. On a busy machine the driver now and then
    // holds a few more frames for a while, so a round or two may grow where the others do not: the
    // middle round's growth is what counts.
    present(300);
    std::vector<long> rounds;
    long before = residentBytes();
    for (int round = 0; round < 5; ++round) {
        present(300);
        const long now = residentBytes();
        // Each round is measured from the end of the previous one; the difference is negative when
        // memory was given back.
        rounds.push_back(now - before);
        before = now;
    }
    // Places the median of the five at index 2 without a full sort. Growths of 0, 12, 0, 1 and 0
    // MiB give 0, so the single spike doesn't count; three rounds must reach the limit for the
    // test to fail.
    std::nth_element(rounds.begin(), rounds.begin() + 2, rounds.end());
    const long grown = rounds[2];
    glDisableVertexAttribArray(0);
    glUseProgram(0);
    glDeleteProgram(program);
    // The limit is 8 MiB for 300 frames. One 640 by 1136 frame at four bytes a pixel takes
    // 2,908,160 bytes, so keeping the pixels of just three more frames each round would exceed it.
    EXPECT_LT(grown, 8L << 20);
}

TEST_F(GLContextTest, LayerColorFormatSelectsTheStorageFormat) {
    host::View view({{0, 0}, {100, 50}}, host::View::Backing::GL);
    host::GLLayer& layer = *view.glLayer();
    // Set before storage is requested, since that call turns the layer's format into the GL one.
    // No scale factor is set here, so 100 points give 100 pixels.
    layer.setDrawableProperties({false, host::GLLayer::kColorFormatRGB565});
    ASSERT_TRUE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, layer));
    EXPECT_EQ(renderbufferParameter(GL_RENDERBUFFER_INTERNAL_FORMAT), GL_RGB565);
    EXPECT_EQ(renderbufferParameter(GL_RENDERBUFFER_WIDTH), 100);
}

TEST_F(GLContextTest, StorageFollowsTheViewWhenItResizes) {
    host::View view({{0, 0}, {320, 480}}, host::View::Backing::GL);
    view.setContentScaleFactor(2);
    ASSERT_TRUE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, *view.glLayer()));
    // The second request replaces the storage of the same renderbuffer. The scale factor survives
    // the new frame: 768 x 2 = 1536 and 1024 x 2 = 2048.
    view.setFrame({{0, 0}, {768, 1024}});
    ASSERT_TRUE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, *view.glLayer()));
    EXPECT_EQ(renderbufferParameter(GL_RENDERBUFFER_WIDTH), 1536);
    EXPECT_EQ(renderbufferParameter(GL_RENDERBUFFER_HEIGHT), 2048);
}

TEST_F(GLContextTest, StorageIsRefusedWithoutARenderbufferOrCurrentContextOrBeyondTheLimit) {
    host::View view({{0, 0}, {320, 568}}, host::View::Backing::GL);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_FALSE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, *view.glLayer()));
    glBindRenderbuffer(GL_RENDERBUFFER, color);

    GLint limit = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limit);
    // At a scale of 1 this is one pixel wider than the driver allows.
    view.setFrame({{0, 0}, {static_cast<double>(limit) + 1, 10}});
    EXPECT_FALSE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, *view.glLayer()));
    // An oversized or unbound storage call would leave a GL error behind, so both refusals have to
    // happen without one.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A valid size again, so the missing current context is the only reason left to refuse.
    view.setFrame({{0, 0}, {320, 568}});
    host::GLContext::setCurrentContext(nullptr);
    EXPECT_FALSE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, *view.glLayer()));
    EXPECT_FALSE(context->presentRenderbuffer(GL_RENDERBUFFER));
    // The deletes in TearDown need the context current.
    host::GLContext::setCurrentContext(context.get());
}

TEST_F(GLContextTest, CreatingAContextKeepsTheCurrentOne) {
    auto other = host::GLContext::create();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(host::GLContext::currentContext(), context.get());
    GLint bound = 0;
    // Asks the driver as well as the wrapper: a new context has framebuffer 0 bound, so a silent
    // switch would show here even if the recorded pointer were right.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), framebuffer) << "GL still talks to the current context";
    // Destroying a context that isn't current must not disturb the one that is.
    other.reset();
    EXPECT_EQ(host::GLContext::currentContext(), context.get());
}

TEST_F(GLContextTest, MesaOffersTheExtensionFunctionsAndTheyWork) {
    const host::GLExtensions& ext = context->extensions();
    // These are fatal checks because the calls below go through the function pointers.
    ASSERT_TRUE(ext.hasVertexArrayObject());
    ASSERT_TRUE(ext.hasMapBuffer());
    ASSERT_TRUE(ext.hasDiscardFramebuffer());
    GLuint vao = 0;
    ext.genVertexArraysOES(1, &vao);
    EXPECT_NE(vao, 0u);
    // A generated name becomes a vertex array object only when first bound. Binding 0 then
    // restores the default one before the deletion.
    ext.bindVertexArrayOES(vao);
    ext.bindVertexArrayOES(0);
    ext.deleteVertexArraysOES(1, &vao);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A lookup that finds every name it is asked for, so only the extension list decides.
int anyFunction;
void* findEverything(const char*) {
    return &anyFunction;
}
// Plays a driver that advertises an extension but has no function behind it.
void* findNothing(const char*) {
    return nullptr;
}

TEST(GLExtensions, OnlyListedExtensionsWithFoundFunctionsAreOffered) {
    struct Case {
        const char* list;
        const char* version;
        host::GLExtensions::Lookup lookup;
        bool vao, mapBuffer, discard, blit;
    };
    // Blitting comes from an ES 3 version string or from its own extension, so the second case
    // expects it though it isn't listed. The third lists longer names that merely begin with the
    // wanted ones. The fifth advertises everything but finds nothing, and the last passes null for
    // both strings.
    const Case cases[] = {
        {"GL_OES_vertex_array_object GL_OES_mapbuffer GL_EXT_discard_framebuffer", "OpenGL ES 2.0",
         findEverything, true, true, true, false},
        {"GL_OES_mapbuffer", "OpenGL ES 3.2 Mesa", findEverything, false, true, false, true},
        {"GL_OES_vertex_array_object_extra GL_EXT_discard_framebuffer2", "OpenGL ES 2.0", findEverything,
         false, false, false, false},
        {"GL_NV_framebuffer_blit", "OpenGL ES 2.0", findEverything, false, false, false, true},
        {"GL_OES_vertex_array_object GL_OES_mapbuffer GL_EXT_discard_framebuffer", "OpenGL ES 3.0",
         findNothing, false, false, false, false},
        {nullptr, nullptr, findEverything, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list ? c.list : "(null)");
        const auto ext = host::GLExtensions::load(c.list, c.version, c.lookup);
        EXPECT_EQ(ext.hasVertexArrayObject(), c.vao);
        EXPECT_EQ(ext.hasMapBuffer(), c.mapBuffer);
        EXPECT_EQ(ext.hasDiscardFramebuffer(), c.discard);
        EXPECT_EQ(ext.blitFramebuffer != nullptr, c.blit);
    }
}

// The longer name comes first in the list, so the search must go on past a partial match to reach
// the exact one. A bare prefix such as GL_EXT and a bare tail such as OES_mapbuffer are both
// refused, and a null list holds nothing.
TEST(GLExtensions, ListingMatchesWholeNamesOnly) {
    const char* list = "GL_OES_mapbuffer_x GL_EXT_a GL_OES_mapbuffer";
    EXPECT_TRUE(host::GLExtensions::isListed(list, "GL_OES_mapbuffer"));
    EXPECT_TRUE(host::GLExtensions::isListed(list, "GL_EXT_a"));
    EXPECT_FALSE(host::GLExtensions::isListed(list, "GL_EXT"));
    EXPECT_FALSE(host::GLExtensions::isListed(list, "OES_mapbuffer"));
    EXPECT_FALSE(host::GLExtensions::isListed(list, ""));
    EXPECT_FALSE(host::GLExtensions::isListed(nullptr, "GL_EXT_a"));
}

}  // namespace
