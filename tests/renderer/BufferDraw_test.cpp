// Draws from GL buffers: made only from buffers of the current context, with the vertices, and for elements
// the indices, given.
#include "renderer/BufferDraw.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <functional>

#include "renderer/GLName.h"
#include "renderer/GLStateCache.h"
#include "support/GLRecorder.h"
#include "support/TwoGLContexts.h"

using fern::BufferDraw;
using fern::GLName;
using fern_test::GLRecorder;

namespace {

// Buffers and vertex array objects of two contexts; the first is current once they are made.
class BufferDrawTest : public fern_test::TwoGLContexts {
protected:
    // A failed ASSERT in a helper only leaves that helper, so each step is wrapped to stop the
    // set-up too. The other context's objects are made first, which leaves the test's own context
    // current at the end.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TwoGLContexts::SetUp());
        ASSERT_NO_FATAL_FAILURE(makeCurrent(other));
        makeAll(otherArray, otherIndices, otherVertexArray);
        ASSERT_NO_FATAL_FAILURE(makeCurrent(mine));
        makeAll(array, indices, vertexArray);
    }
    void TearDown() override {
        // glGetError hands out one recorded error per call, so it is called until none is left and
        // no error reaches a later test.
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    static void makeAll(GLName& arrayBuffer, GLName& elementBuffer, GLName& arrayObject) {
        // Three 16-bit indices, matching the count of 3 and GL_UNSIGNED_SHORT that the test draws
        // with.
        const GLushort three[] = {0, 1, 2};
        ASSERT_NE(arrayBuffer.make(), 0u);
        arrayBuffer.bind();
        glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
        ASSERT_NE(elementBuffer.make(), 0u);
        elementBuffer.bind();
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(three), three, GL_STATIC_DRAW);
        // The vertex array object records the indices, so that the draws through it read them.
        ASSERT_NE(arrayObject.make(), 0u);
        arrayObject.bind();
        elementBuffer.bind();
        // The vertex array object is unbound before the element buffer. The element buffer binding
        // belongs to the bound vertex array object, so unbinding the buffer first would take the
        // indices out of it again.
        fern::GL::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    // Only the kind is fixed here. The GL name is made later by make(), in whichever context is
    // current then, which is what sets the two groups of three apart.
    GLName array{GLName::Kind::ARRAY_BUFFER};
    GLName indices{GLName::Kind::ELEMENT_ARRAY_BUFFER};
    GLName vertexArray{GLName::Kind::VERTEX_ARRAY};
    GLName otherArray{GLName::Kind::ARRAY_BUFFER};
    GLName otherIndices{GLName::Kind::ELEMENT_ARRAY_BUFFER};
    GLName otherVertexArray{GLName::Kind::VERTEX_ARRAY};
};

// Each row sets up a fresh BufferDraw in its own way, then both kinds of draw are tried on it. The
// answer of each draw must agree with whether the GL call was really made.
TEST_F(BufferDrawTest, ADrawIsMadeOnlyFromBuffersOfTheCurrentContextThatHoldWhatItReads) {
    struct Row {
        const char* given;
        std::function<void(BufferDraw&)> give;
        bool drawsArrays;
        bool drawsElements;
    };
    const Row rows[] = {
        {"nothing", [](BufferDraw&) {}, false, false},
        {"vertices", [&](BufferDraw& draw) { draw.bind(array); }, true, false},
        {"vertices and indices",
         [&](BufferDraw& draw) {
             draw.bind(array);
             draw.bind(indices);
         },
         true, true},
        {"indices alone", [&](BufferDraw& draw) { draw.bind(indices); }, false, false},
        {"vertices of the other context",
         [&](BufferDraw& draw) {
             // The indices are good, but vertices of the other context refuse both draws.
             draw.bind(otherArray);
             draw.bind(indices);
         },
         false, false},
        {"indices of the other context",
         [&](BufferDraw& draw) {
             draw.bind(array);
             // Indices of the other context refuse drawArrays as well, although it reads no
             // indices.
             draw.bind(otherIndices);
         },
         false, false},
        {"a vertex array object", [&](BufferDraw& draw) { draw.bind(vertexArray); }, true, true},
        {"a vertex array object of the other context", [&](BufferDraw& draw) { draw.bind(otherVertexArray); },
         false, false},
        {"a vertex array object of the other context, then buffers",
         [&](BufferDraw& draw) {
             // A refusal by this call leaves the draw usable, so the buffers bound afterwards
             // count. In the row above, bind() is given the same object and the draw stays
             // refused.
             EXPECT_FALSE(draw.bindVertexArrayIfCurrent(otherVertexArray));
             draw.bind(array);
             draw.bind(indices);
         },
         true, true},
        {"vertices and indices bound already",
         [&](BufferDraw& draw) {
             // Both buffers are bound here first, because reuse() is for buffers that are bound
             // already.
             array.bind();
             indices.bind();
             draw.reuse(array);
             draw.reuse(indices);
         },
         true, true},
        {"vertices bound already, of the other context",
         [&](BufferDraw& draw) {
             draw.reuse(otherArray);
             draw.bind(indices);
         },
         false, false},
        {"vertices from one set-up, indices of the other context from another",
         [&](BufferDraw& draw) {
             draw.bind(array);
             BufferDraw pass;
             pass.bind(otherIndices);
             // Adding a set-up brings its refusal along: the vertices in draw are good, but the
             // indices in pass belong to the other context.
             draw.add(pass);
         },
         false, false},
        {"a name that is not a buffer",
         [&](BufferDraw& draw) {
             // The texture is made in the current context, so it is its kind alone that rules it
             // out.
             GLName texture(GLName::Kind::TEXTURE);
             texture.make();
             draw.bind(texture);
         },
         false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.given);
        BufferDraw draw;
        row.give(draw);
        // The recorder starts after the row's set-up, so binds made there are not counted and the
        // zero glBindBuffer calls expected below speak of the draws alone.
        GLRecorder gl;
        EXPECT_EQ(draw.drawArrays(GL_TRIANGLES, 0, 3), row.drawsArrays);
        // The last argument is a byte offset into the bound index buffer, so 0 starts at its first
        // index.
        EXPECT_EQ(draw.drawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, 0), row.drawsElements);
        EXPECT_EQ(gl.count("glDrawArrays"), row.drawsArrays ? 1 : 0);
        EXPECT_EQ(gl.count("glDrawElements"), row.drawsElements ? 1 : 0);
        EXPECT_EQ(gl.count("glBindBuffer"), 0) << "drawing binds nothing";
    }
}

}  // namespace
