// Mesh commands over GL buffers given by their names: drawn while their own buffers are there, whatever
// becomes of other buffers, and nothing from them once they are deleted (bound again, a deleted name is a
// new, empty buffer), in both vertex paths; a material's passes draw from their attribute bindings.
#include "renderer/MeshCommand.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "support/RenderTestKit.h"
#include "support/SceneTestKit.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "platform/ios/CurrentGLContext.h"
#include "platform/ios/FernEAGLView.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/IndexBuffer.h"
#include "renderer/Pass.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/VertexAttribBinding.h"
#include "renderer/VertexBuffer.h"

using fern::Color4B;
using fern::Mat4;
using fern::MeshCommand;
using fern_test::GLRecorder;
using Vertex = fern_test::SquareBuffers::Vertex;

namespace {

// A square's two buffers, held by the test until it lets them go.
struct Square {
    fern::VertexBuffer* vertices = nullptr;
    fern::IndexBuffer* indices = nullptr;

    void releaseVertices() {
        if (vertices) vertices->release();
        vertices = nullptr;
    }
    void releaseIndices() {
        if (indices) indices->release();
        indices = nullptr;
    }
};

template <class Fixture>
class MeshCommandBuffersTest : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        renderer = fern::Director::getInstance()->getRenderer();
        state.reset(new fern::GLProgramState());
        state->init(
            fern::GLProgramCache::getInstance()->getGLProgram(fern::GLProgram::ShaderName::POSITION_COLOR));
        state->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        state->setVertexAttribPointer("a_color", 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                      reinterpret_cast<const void*>(offsetof(Vertex, color)));
        block.reset(fern::RenderState::StateBlock::create());
        block->retain();
        block->setDepthTest(false);
    }
    void TearDown() override {
        fern::GL::enableVertexAttribs(0);
        Fixture::TearDown();
    }

    // A square of `size` points at (x, y), held by the test alone: its release deletes a buffer.
    static Square makeSquare(Color4B color, float x = 50, float y = 50, float size = 100) {
        fern::AutoreleasePool pool("square");
        const fern_test::SquareBuffers buffers = fern_test::makeSquareBuffers(x, y, size, color);
        buffers.vertices->retain();
        buffers.indices->retain();
        return {buffers.vertices, buffers.indices};
    }

    void init(MeshCommand& command, GLuint vertices, GLuint indices, const Mat4& modelView = Mat4()) {
        command.init(0, 0, state.get(), block.get(), vertices, indices, GL_TRIANGLES, GL_UNSIGNED_SHORT, 6,
                     modelView, 0);
    }

    // A material of one pass through the fixture's state, drawing from an attribute binding of the square's
    // buffers, which holds them.
    fern_test::Owned<fern::Material> makeMaterial(const Square& square) {
        fern::AutoreleasePool pool("material");
        fern::Material* material = fern::Material::create(nullptr);
        fern::Technique* technique = fern::Technique::create(material);
        fern::Pass* pass = fern::Pass::create(technique);
        pass->setGLProgramState(state.get());
        pass->setVertexAttribBinding(fern::VertexAttribBinding::create(
            square.vertices, square.indices, fern_test::SquareBuffers::streams(), state.get()));
        technique->addPass(pass);
        material->setTechnique(technique);
        material->retain();
        return fern_test::Owned<fern::Material>(material);
    }

    // Draws the commands as the renderer's frame, on a cleared surface; the draw calls it made (also counted
    // by the renderer). The buffer names `neverBound` are not bound by it.
    int render(const std::vector<MeshCommand*>& commands, std::initializer_list<GLuint> neverBound = {}) {
        this->clearSurface();
        for (MeshCommand* command : commands) renderer->addCommand(command);
        renderer->clearDrawStats();
        GLRecorder gl;
        renderer->render();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        for (const GLuint name : neverBound) {
            EXPECT_EQ(gl.count("glBindBuffer", {GL_ARRAY_BUFFER, static_cast<double>(name)}) +
                          gl.count("glBindBuffer", {GL_ELEMENT_ARRAY_BUFFER, static_cast<double>(name)}),
                      0)
                << "buffer " << name;
        }
        return gl.count("glDrawElements");
    }

    // A game's own mesh: its buffers filled and bound by their GL names, and those names given to the
    // command.
    void drawTheGamesOwnMesh() {
        Square square = makeSquare(Color4B::RED);
        const GLuint vertices = square.vertices->getBufferName();
        const GLuint indices = square.indices->getBufferName();
        ASSERT_NE(vertices, 0u);
        ASSERT_NE(indices, 0u);

        // Painted blue over the red it was made with, as a game fills its buffers.
        const Vertex blue[] = {{50, 50, 0, Color4B::BLUE},
                               {150, 50, 0, Color4B::BLUE},
                               {50, 150, 0, Color4B::BLUE},
                               {150, 150, 0, Color4B::BLUE}};
        glBindBuffer(GL_ARRAY_BUFFER, square.vertices->getBufferName());
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(blue), blue);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GLint bound = 0;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, square.indices->getBufferName());
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        EXPECT_EQ(static_cast<GLuint>(bound), indices);

        MeshCommand command;
        init(command, square.vertices->getBufferName(), square.indices->getBufferName());
        EXPECT_EQ(render({&command}), 1);
        EXPECT_EQ(this->readPixel(100, 100), kBlue);

        // Under another context the names read 0.
        std::unique_ptr<FernEAGLView> other =
            FernEAGLView::viewWithFrame({{0, 0}, {16, 16}}, "EAGLColorFormatRGBA8");
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(fern::makeGLContextCurrent(other->context()));
        EXPECT_EQ(square.vertices->getBufferName(), 0u);
        EXPECT_EQ(square.indices->getBufferName(), 0u);
        ASSERT_TRUE(fern::makeGLContextCurrent(this->eaglView().context()));
        EXPECT_EQ(square.vertices->getBufferName(), vertices);

        square.releaseVertices();
        square.releaseIndices();
    }

    // The game's own square buffers, made with GL alone under the names given (GL ES makes a buffer of any
    // name bound): a buffer made again under a freed name, which the engine never made.
    static void makeSquareUnder(GLuint vertices, GLuint indices, Color4B color, float x = 50, float y = 50,
                                float size = 100) {
        const Vertex square[] = {{x, y, 0, color},
                                 {x + size, y, 0, color},
                                 {x, y + size, 0, color},
                                 {x + size, y + size, 0, color}};
        const GLushort order[] = {0, 1, 2, 3, 2, 1};
        fern::GL::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, vertices);
        glBufferData(GL_ARRAY_BUFFER, sizeof(square), square, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(order), order, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    // Buffers let go of between the commands' init and the frame's render, some made again by the game
    // under the freed names with other content: the commands draw nothing, alone or in a run of their
    // material, and read no freed memory.
    void releaseBeforeTheRender() {
        const struct {
            const char* what;
            bool releaseVertices;
            bool releaseIndices;
            bool makeAgain;
        } cases[] = {
            {"the vertex buffer released", true, false, false},
            {"the index buffer released", false, true, false},
            {"both released", true, true, false},
            {"both released, and red ones made under their names", true, true, true},
        };
        for (const auto& c : cases) {
            for (const bool batched : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (batched ? ", in a run" : ", alone"));
                Square blue = makeSquare(Color4B::BLUE);
                const GLuint names[] = {blue.vertices->getBufferName(), blue.indices->getBufferName()};
                MeshCommand first, second;
                Mat4 moved;
                moved.translate(120, 0, 0);
                init(first, blue.vertices->getBufferName(), blue.indices->getBufferName());
                init(second, blue.vertices->getBufferName(), blue.indices->getBufferName(), moved);
                first.setSkipBatching(!batched);
                second.setSkipBatching(!batched);

                if (c.releaseVertices) blue.releaseVertices();
                if (c.releaseIndices) blue.releaseIndices();
                if (c.makeAgain) makeSquareUnder(names[0], names[1], Color4B::RED);

                EXPECT_EQ(render({&first, &second}), 0);
                EXPECT_EQ(renderer->getDrawnBatches(), 0);
                EXPECT_EQ(this->readPixel(100, 100), kBlack);
                EXPECT_EQ(this->readPixel(220, 100), kBlack);

                blue.releaseVertices();
                blue.releaseIndices();
                if (c.makeAgain) glDeleteBuffers(2, names);
            }
        }
    }

    // A command drawn in one frame, its buffers then let go of and others made: it draws nothing until it is
    // given the new ones, then draws those, not what an array object recorded of the old ones. The new ones
    // come from VertexBuffer and IndexBuffer, or from the game under the old names; given at once, or after
    // a frame drawn without them.
    void newBuffersAfterADrawnFrame() {
        const struct {
            const char* what;
            bool underTheOldNames;
            bool frameBetween;
        } cases[] = {
            {"made anew, a frame between", false, true},
            {"made anew, given at once", false, false},
            {"made under the old names, a frame between", true, true},
            {"made under the old names, given at once", true, false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            Square blue = makeSquare(Color4B::BLUE);
            const GLuint old[] = {blue.vertices->getBufferName(), blue.indices->getBufferName()};
            MeshCommand command;
            init(command, old[0], old[1]);
            EXPECT_EQ(render({&command}), 1);
            EXPECT_EQ(this->readPixel(100, 100), kBlue);

            blue.releaseVertices();
            blue.releaseIndices();
            Square red;
            if (c.underTheOldNames) {
                makeSquareUnder(old[0], old[1], Color4B::RED);
            } else {
                red = makeSquare(Color4B::RED);
            }
            if (c.frameBetween) {
                EXPECT_EQ(render({&command}), 0) << "its own buffers are gone";
                EXPECT_EQ(this->readPixel(100, 100), kBlack);
            }

            if (c.underTheOldNames) {
                init(command, old[0], old[1]);
            } else {
                init(command, red.vertices->getBufferName(), red.indices->getBufferName());
            }
            EXPECT_EQ(render({&command}), 1);
            EXPECT_EQ(this->readPixel(100, 100), kRed);
            red.releaseVertices();
            red.releaseIndices();
            if (c.underTheOldNames) glDeleteBuffers(2, old);
        }
    }

    // Two commands over the same names, the buffers made again by the game between their inits: not one
    // run, as the second's buffers are not the first's. The first draws nothing, the second its own.
    void aRunAcrossBuffersMadeAgain() {
        Square blue = makeSquare(Color4B::BLUE);
        const GLuint names[] = {blue.vertices->getBufferName(), blue.indices->getBufferName()};
        MeshCommand first, second;
        init(first, names[0], names[1]);
        blue.releaseVertices();
        blue.releaseIndices();
        makeSquareUnder(names[0], names[1], Color4B::RED);
        Mat4 moved;
        moved.translate(120, 0, 0);
        init(second, names[0], names[1], moved);

        EXPECT_EQ(render({&first, &second}), 1);
        EXPECT_EQ(this->readPixel(100, 100), kBlack);
        EXPECT_EQ(this->readPixel(220, 100), kRed);
        glDeleteBuffers(2, names);
    }

    // 40 meshes over buffers the game keeps, half through a material, each alone or in a run, drawn frame
    // after frame while 100 other buffers are let go of and made again between the commands' init and the
    // render, in this context or in another: over 11,000 deletions in all. Every one draws in every frame.
    // One more mesh's own buffers are let go of before each render, and in every other frame the game makes
    // buffers of its own under their names: it never draws from them, nor binds them.
    void otherBuffersDeletedChangeNothing() {
        constexpr int kMeshes = 40;
        constexpr int kOtherBuffers = 100;
        constexpr int kFrames = 111;
        struct Mesh {
            Square square;
            fern_test::Owned<fern::Material> material;
            MeshCommand command;
            int x = 0, y = 0;
        };
        for (const bool elsewhere : {false, true}) {
            SCOPED_TRACE(elsewhere ? "deleted under another context" : "deleted in this context");
            std::unique_ptr<FernEAGLView> otherView;
            if (elsewhere) {
                otherView = FernEAGLView::viewWithFrame({{0, 0}, {16, 16}}, "EAGLColorFormatRGBA8");
                ASSERT_NE(otherView, nullptr);
            }
            std::vector<fern::VertexBuffer*> others(kOtherBuffers, nullptr);
            // Lets go of the other buffers, if any, and makes as many again.
            auto renewOthers = [&] {
                if (otherView) {
                    ASSERT_TRUE(fern::makeGLContextCurrent(otherView->context()));
                }
                {
                    fern::AutoreleasePool pool("other buffers");
                    for (fern::VertexBuffer*& buffer : others) {
                        if (buffer) buffer->release();
                        buffer = fern::VertexBuffer::create(sizeof(Vertex), 4);
                        buffer->retain();
                    }
                }
                ASSERT_TRUE(fern::makeGLContextCurrent(this->eaglView().context()));
            };
            renewOthers();

            Mesh meshes[kMeshes];
            std::vector<MeshCommand*> commands;
            for (int i = 0; i < kMeshes; ++i) {
                Mesh& mesh = meshes[i];
                mesh.x = 10 + 40 * (i % 8);
                mesh.y = 10 + 40 * (i / 8);
                mesh.square =
                    makeSquare(Color4B::BLUE, static_cast<float>(mesh.x), static_cast<float>(mesh.y), 20);
                if (i % 2 == 1) mesh.material = makeMaterial(mesh.square);
                commands.push_back(&mesh.command);
            }
            MeshCommand last;
            commands.push_back(&last);

            int framesMissingAMesh = 0;
            int framesDrawingTheLast = 0;
            int framesMakingTheLastsBuffersAgain = 0;
            for (int frame = 0; frame < kFrames; ++frame) {
                for (int i = 0; i < kMeshes; ++i) {
                    Mesh& mesh = meshes[i];
                    const GLuint vertices = mesh.square.vertices->getBufferName();
                    const GLuint indices = mesh.square.indices->getBufferName();
                    if (mesh.material) {
                        mesh.command.init(0, mesh.material.get(), vertices, indices, GL_TRIANGLES,
                                          GL_UNSIGNED_SHORT, 6, Mat4(), 0);
                    } else {
                        init(mesh.command, vertices, indices);
                    }
                    mesh.command.setSkipBatching(i % 4 >= 2);
                }
                Square doomed = makeSquare(Color4B::RED, 10, 400, 20);
                const GLuint names[] = {doomed.vertices->getBufferName(), doomed.indices->getBufferName()};
                init(last, names[0], names[1]);
                last.setSkipBatching(frame % 4 >= 2);
                doomed.releaseVertices();
                doomed.releaseIndices();
                const bool madeAgain = frame % 2 == 1;
                if (madeAgain) makeSquareUnder(names[0], names[1], Color4B::GREEN, 10, 400, 20);
                renewOthers();

                const int drawCalls = render(commands, {names[0], names[1]});
                bool everyMesh = drawCalls == kMeshes && renderer->getDrawnBatches() == kMeshes;
                for (const Mesh& mesh : meshes)
                    everyMesh &= this->readPixel(mesh.x + 10, mesh.y + 10) == kBlue;
                if (!everyMesh) ++framesMissingAMesh;
                if (!(this->readPixel(20, 410) == kBlack)) ++framesDrawingTheLast;
                if (madeAgain) {
                    glDeleteBuffers(2, names);
                } else if (glIsBuffer(names[0]) || glIsBuffer(names[1])) {
                    ++framesMakingTheLastsBuffersAgain;
                }
            }
            EXPECT_EQ(framesMissingAMesh, 0) << "of " << kFrames;
            EXPECT_EQ(framesDrawingTheLast, 0);
            EXPECT_EQ(framesMakingTheLastsBuffersAgain, 0) << "a deleted name bound is made again";

            for (Mesh& mesh : meshes) {
                mesh.material.reset();
                mesh.square.releaseVertices();
                mesh.square.releaseIndices();
            }
            if (otherView) {
                ASSERT_TRUE(fern::makeGLContextCurrent(otherView->context()));
            }
            for (fern::VertexBuffer* buffer : others) buffer->release();
            ASSERT_TRUE(fern::makeGLContextCurrent(this->eaglView().context()));
        }
    }

    // A material's mesh draws from its pass's attribute binding, which holds buffers of its own: the buffers
    // the command was given, let go of before the render, take nothing from it, and are not bound.
    void aMaterialDrawsFromItsPassesBinding() {
        for (const bool batched : {false, true}) {
            SCOPED_TRACE(batched ? "in a run" : "alone");
            Square blue = makeSquare(Color4B::BLUE);
            fern_test::Owned<fern::Material> material = makeMaterial(blue);
            Square given = makeSquare(Color4B::RED);
            const GLuint names[] = {given.vertices->getBufferName(), given.indices->getBufferName()};
            MeshCommand command;
            command.init(0, material.get(), names[0], names[1], GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, Mat4(),
                         0);
            command.setSkipBatching(!batched);
            given.releaseVertices();
            given.releaseIndices();

            EXPECT_EQ(render({&command}, {names[0], names[1]}), 1);
            EXPECT_EQ(renderer->getDrawnBatches(), 1);
            EXPECT_EQ(this->readPixel(100, 100), kBlue);
            EXPECT_FALSE(glIsBuffer(names[0]));
            EXPECT_FALSE(glIsBuffer(names[1]));
            material.reset();
            blue.releaseVertices();
            blue.releaseIndices();
        }
    }

    fern::Renderer* renderer = nullptr;
    fern_test::Owned<fern::GLProgramState> state;
    fern_test::Owned<fern::RenderState::StateBlock> block;
};

using MeshCommandBuffersWithVAO = MeshCommandBuffersTest<fern_test::RenderTest>;
using MeshCommandBuffersWithoutVAO = MeshCommandBuffersTest<fern_test::RenderTestWithoutVAO>;

TEST_F(MeshCommandBuffersWithVAO, AGamesOwnBuffersAreGivenByTheirGLNames) {
    drawTheGamesOwnMesh();
}

TEST_F(MeshCommandBuffersWithoutVAO, AGamesOwnBuffersAreGivenByTheirGLNames) {
    drawTheGamesOwnMesh();
}

TEST_F(MeshCommandBuffersWithVAO, BuffersReleasedBeforeTheRenderDrawNothing) {
    releaseBeforeTheRender();
}

TEST_F(MeshCommandBuffersWithoutVAO, BuffersReleasedBeforeTheRenderDrawNothing) {
    releaseBeforeTheRender();
}

TEST_F(MeshCommandBuffersWithVAO, NewBuffersAreDrawnOnceGiven) {
    newBuffersAfterADrawnFrame();
}

TEST_F(MeshCommandBuffersWithoutVAO, NewBuffersAreDrawnOnceGiven) {
    newBuffersAfterADrawnFrame();
}

TEST_F(MeshCommandBuffersWithVAO, ARunDoesNotSpanBuffersMadeAgain) {
    aRunAcrossBuffersMadeAgain();
}

TEST_F(MeshCommandBuffersWithoutVAO, ARunDoesNotSpanBuffersMadeAgain) {
    aRunAcrossBuffersMadeAgain();
}

TEST_F(MeshCommandBuffersWithVAO, OtherBuffersDeletedChangeNothing) {
    otherBuffersDeletedChangeNothing();
}

TEST_F(MeshCommandBuffersWithoutVAO, OtherBuffersDeletedChangeNothing) {
    otherBuffersDeletedChangeNothing();
}

TEST_F(MeshCommandBuffersWithVAO, AMaterialDrawsFromItsPassesBinding) {
    aMaterialDrawsFromItsPassesBinding();
}

TEST_F(MeshCommandBuffersWithoutVAO, AMaterialDrawsFromItsPassesBinding) {
    aMaterialDrawsFromItsPassesBinding();
}

}  // namespace
