// GL names held with the context they were made in: read, bound and deleted only under it.
#include "renderer/GLName.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdint>

#include "platform/GLExtensionFunctions.h"
#include "renderer/GLStateCache.h"
#include "support/GLRecorder.h"
#include "support/TwoGLContexts.h"

using fern::GLName;
using fern_test::GLRecorder;

namespace {

struct Kind {
    const char* name;
    GLName::Kind kind;
    // Whether the current context has an object of that name.
    GLboolean (*exists)(GLuint);
    // Whether the kind is bound at all.
    bool binds;
};

// GL ES 2.0 has no query for vertex array objects, but binding one that was deleted is refused.
GLboolean isVertexArray(GLuint name) {
    // The state cache is left with what GL has: none bound.
    fern::GL::bindVAO(0);
    const fern::GLExtensionFunctions& ext = fern::GL::extensions();
    while (glGetError() != GL_NO_ERROR) {
    }
    ext.bindVertexArrayOES(name);
    const bool bound = glGetError() == GL_NO_ERROR;
    ext.bindVertexArrayOES(0);
    return bound ? GL_TRUE : GL_FALSE;
}

const Kind kKinds[] = {
    {"array buffer", GLName::Kind::ARRAY_BUFFER, glIsBuffer, true},
    {"element buffer", GLName::Kind::ELEMENT_ARRAY_BUFFER, glIsBuffer, true},
    {"vertex array", GLName::Kind::VERTEX_ARRAY, isVertexArray, true},
    {"texture", GLName::Kind::TEXTURE, glIsTexture, true},
    {"frame buffer", GLName::Kind::FRAMEBUFFER, glIsFramebuffer, true},
    {"render buffer", GLName::Kind::RENDERBUFFER, glIsRenderbuffer, true},
    {"program", GLName::Kind::PROGRAM, glIsProgram, true},
    {"vertex shader", GLName::Kind::VERTEX_SHADER, glIsShader, false},
    {"fragment shader", GLName::Kind::FRAGMENT_SHADER, glIsShader, false},
};

using GLNameTest = fern_test::TwoGLContexts;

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
        EXPECT_FALSE(kind.exists(ownName)) << "deleted";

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
        EXPECT_TRUE(kind.exists(keptName)) << "left to its own context";
    }
}

// A borrowed name is another holder's object: read and bound as an own one, but never deleted, whether it
// is reset, made over or goes with its holder.
TEST_F(GLNameTest, ABorrowedNameIsNeverDeleted) {
    makeCurrent(mine);
    // The deletions the recorder sees: those of buffers, textures and programs.
    auto deletions = [](const GLRecorder& gl) {
        return gl.count("glDeleteBuffers") + gl.count("glDeleteTextures") + gl.count("glDeleteProgram");
    };
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        GLName owner(kind.kind);
        const GLuint name = owner.make();
        ASSERT_NE(name, 0u);
        owner.bind();

        GLRecorder gl;
        {
            GLName borrowed(kind.kind);
            borrowed.borrow(name);
            EXPECT_EQ(borrowed.get(), name);
            EXPECT_EQ(borrowed.bind(), kind.binds);
            borrowed.reset();
            EXPECT_EQ(borrowed.get(), 0u);
            EXPECT_TRUE(kind.exists(name)) << "by a reset";

            borrowed.borrow(name);
            const GLuint made = borrowed.make();
            EXPECT_NE(made, name);
            EXPECT_EQ(borrowed.get(), made);
            EXPECT_EQ(deletions(gl), 0);
            EXPECT_TRUE(kind.exists(name)) << "by a name made over it";

            borrowed.borrow(name);
            EXPECT_FALSE(kind.exists(made)) << "borrowing over an own name deletes that one";
            gl.clear();
        }
        EXPECT_EQ(deletions(gl), 0);
        EXPECT_TRUE(kind.exists(name)) << "by the holder's destruction";
    }
}

// A buffer's generation is a serial of its own while the GLName that made it holds it, and 0 once that lets
// go of it, so that a buffer made again under its name is told from it. Other buffers have no say in it, in
// any number, in any context.
TEST_F(GLNameTest, ABuffersGenerationChangesWithItsOwnDeletionOnly) {
    makeCurrent(mine);
    GLName first(GLName::Kind::ARRAY_BUFFER);
    GLName second(GLName::Kind::ELEMENT_ARRAY_BUFFER);
    GLuint firstName = first.make();
    const GLuint secondName = second.make();
    const std::uint64_t firstBorn = GLName::bufferGeneration(firstName);
    const std::uint64_t secondBorn = GLName::bufferGeneration(secondName);
    EXPECT_NE(firstBorn, 0u);
    EXPECT_NE(secondBorn, 0u);
    EXPECT_NE(firstBorn, secondBorn);
    EXPECT_EQ(GLName::bufferGeneration(firstName), firstBorn) << "asked again";
    const std::uint64_t deletions = GLName::bufferDeletions();

    {
        GLName texture(GLName::Kind::TEXTURE);
        texture.make();
    }
    EXPECT_EQ(GLName::bufferDeletions(), deletions) << "only buffers count";

    first.reset();
    EXPECT_EQ(GLName::bufferDeletions(), deletions + 1);
    EXPECT_EQ(GLName::bufferGeneration(firstName), 0u);
    EXPECT_EQ(GLName::bufferGeneration(secondName), secondBorn) << "another buffer";
    // The game's own buffer under the freed name is none a GLName made.
    glBindBuffer(GL_ARRAY_BUFFER, firstName);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(GLName::bufferGeneration(firstName), 0u);
    glDeleteBuffers(1, &firstName);

    // Far more deletions of other buffers than a game makes at once.
    for (int i = 0; i < 10000; ++i) {
        GLName passing(GLName::Kind::ARRAY_BUFFER);
        passing.make();
    }
    EXPECT_EQ(GLName::bufferGeneration(secondName), secondBorn) << "after many deletions of other buffers";

    makeCurrent(other);
    EXPECT_NE(GLName::bufferGeneration(secondName), secondBorn) << "the number is another buffer here";
    {
        GLName theirs(GLName::Kind::ARRAY_BUFFER);
        EXPECT_NE(GLName::bufferGeneration(theirs.make()), 0u);
    }
    makeCurrent(mine);
    EXPECT_EQ(GLName::bufferGeneration(secondName), secondBorn) << "after a deletion under another context";
}

// A GLName that lets go of its buffer without deleting it takes the generation with it, as nothing sees the
// buffer's deletion from then on; so the buffers of another context go with their holders. A borrower lets
// go of nothing.
TEST_F(GLNameTest, ABufferLetGoOfUndeletedHasNoGenerationEither) {
    makeCurrent(mine);
    GLName forgotten(GLName::Kind::ARRAY_BUFFER);
    GLuint name = forgotten.make();
    forgotten.bind();
    const std::uint64_t deletions = GLName::bufferDeletions();
    forgotten.forget();
    EXPECT_EQ(GLName::bufferGeneration(name), 0u);
    EXPECT_EQ(GLName::bufferDeletions(), deletions + 1) << "so holders look theirs up";
    EXPECT_TRUE(glIsBuffer(name)) << "left to whoever deletes it";
    glDeleteBuffers(1, &name);

    GLName kept(GLName::Kind::ELEMENT_ARRAY_BUFFER);
    GLuint keptName = kept.make();
    kept.bind();
    makeCurrent(other);
    kept.reset();
    makeCurrent(mine);
    EXPECT_EQ(GLName::bufferGeneration(keptName), 0u) << "let go of under another context";
    EXPECT_EQ(GLName::bufferDeletions(), deletions + 2);
    glDeleteBuffers(1, &keptName);

    GLName owner(GLName::Kind::ARRAY_BUFFER);
    const GLuint ownerName = owner.make();
    const std::uint64_t born = GLName::bufferGeneration(ownerName);
    {
        GLName borrower(GLName::Kind::ARRAY_BUFFER);
        borrower.borrow(ownerName);
        borrower.reset();
        borrower.borrow(ownerName);
    }
    EXPECT_EQ(GLName::bufferGeneration(ownerName), born);
    EXPECT_EQ(GLName::bufferDeletions(), deletions + 2);
}

}  // namespace
