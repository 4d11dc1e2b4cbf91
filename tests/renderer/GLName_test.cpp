// GL names held with the context they were made in: read, bound and deleted only under it.
#include "renderer/GLName.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "platform/ios/CurrentGLContext.h"
#include "platform/ios/FernEAGLView.h"
#include "support/GLRecorder.h"

using fern::GLName;
using fern_test::GLRecorder;

namespace {

struct Kind {
    const char* name;
    GLName::Kind kind;
    // Whether the current context has an object of that name; null where GL ES 2.0 has no query.
    GLboolean (*exists)(GLuint);
    // Whether the kind is bound at all.
    bool binds;
};

const Kind kKinds[] = {
    {"array buffer", GLName::Kind::ARRAY_BUFFER, glIsBuffer, true},
    {"element buffer", GLName::Kind::ELEMENT_ARRAY_BUFFER, glIsBuffer, true},
    {"vertex array", GLName::Kind::VERTEX_ARRAY, nullptr, true},
    {"texture", GLName::Kind::TEXTURE, glIsTexture, true},
    {"frame buffer", GLName::Kind::FRAMEBUFFER, glIsFramebuffer, true},
    {"render buffer", GLName::Kind::RENDERBUFFER, glIsRenderbuffer, true},
    {"program", GLName::Kind::PROGRAM, glIsProgram, true},
    {"vertex shader", GLName::Kind::VERTEX_SHADER, glIsShader, false},
    {"fragment shader", GLName::Kind::FRAGMENT_SHADER, glIsShader, false},
};

// Two surfaces, each with a context of its own; the second is current once made.
class GLNameTest : public ::testing::Test {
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

// Under its own context a name reads, binds and goes with a reset. Under another it reads 0, binds nothing
// and is not deleted: the number is another object's there, or none.
TEST_F(GLNameTest, ANameIsReadBoundAndDeletedOnlyUnderItsOwnContext) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        makeCurrent(mine);
        GLName own(kind.kind);
        const GLuint ownName = own.make();
        ASSERT_NE(ownName, 0u);
        EXPECT_EQ(own.get(), ownName);
        EXPECT_EQ(own.bind(), kind.binds);
        own.reset();
        EXPECT_EQ(own.get(), 0u);
        if (kind.exists) {
            EXPECT_FALSE(kind.exists(ownName)) << "deleted";
        }

        GLName kept(kind.kind);
        const GLuint keptName = kept.make();
        kept.bind();  // a generated name names an object once bound
        makeCurrent(other);
        EXPECT_EQ(kept.get(), 0u);
        EXPECT_TRUE(kept.isStale());
        {
            GLRecorder gl;
            EXPECT_FALSE(kept.bind());
            kept.reset();
            EXPECT_TRUE(gl.calls().empty()) << "no GL call under the other context";
        }
        EXPECT_FALSE(kept.isStale()) << "forgotten";
        makeCurrent(mine);
        if (kind.exists) {
            EXPECT_TRUE(kind.exists(keptName)) << "left to its own context";
        }
    }
}

}  // namespace
