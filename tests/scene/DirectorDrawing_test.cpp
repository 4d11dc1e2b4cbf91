#include <gtest/gtest.h>

#include <cstddef>

#include "SpriteTestKit.h"
#include "support/RenderTestKit.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "renderer/FrameBuffer.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/IndexBuffer.h"
#include "renderer/MeshCommand.h"
#include "renderer/Primitive.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/VertexBuffer.h"
#include "renderer/VertexData.h"
#include "scene/DrawNode.h"
#include "scene/RenderTexture.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/SpriteBatchNode.h"
#include "support/DirectorFixtures.h"
#include "text/Label.h"

using fern::Color4B;
using fern::Director;
using fern::Scene;
using fern_test::GLRecorder;
using fern_test::QuadNode;

namespace {

class DirectorDrawingTest : public fern_test::RenderTest {};

// A node carrying a quad one point further right every frame.
class SlidingQuad : public fern::Node {
public:
    static SlidingQuad* create(float x, float y, Color4B color) {
        auto* quad = new SlidingQuad();
        quad->initWithColor(x, y, color);
        quad->autorelease();
        return quad;
    }
    void update(float) override { setPositionX(getPositionX() + 1); }

private:
    void initWithColor(float x, float y, Color4B color) {
        QuadNode* shape = QuadNode::create(0, 0, 20, 20, color);
        addChild(shape);
        setPosition(fern::Vec2(x, y));
    }
};

// A square of its own GL buffers, drawn with the program "ShaderPositionColor" of the director it is drawn
// under: as a primitive command, of indices or straight from its vertex data, or as a mesh command.
class BufferSquare : public fern::Node {
public:
    enum class Path { INDEXED_PRIMITIVE, VERTEX_DATA_PRIMITIVE, MESH };

    static BufferSquare* create(Path path, float x, float y, Color4B color) {
        auto* square = new BufferSquare(path, fern_test::makeSquareBuffers(x, y, 30, color));
        square->autorelease();
        return square;
    }
    ~BufferSquare() override {
        _vertices->release();
        _indices->release();
        _primitive->release();
        _state->release();
        _block->release();
    }

    // A program state, attributes pointed at the vertices, of the running director's program.
    void useRunningProgram() {
        if (_state) _state->release();
        _state = new fern::GLProgramState();
        _state->init(
            fern::GLProgramCache::getInstance()->getGLProgram(fern::GLProgram::ShaderName::POSITION_COLOR));
        _state->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        _state->setVertexAttribPointer("a_color", 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                       reinterpret_cast<const void*>(offsetof(Vertex, color)));
    }
    // The mesh's indices from now on (retained).
    void setIndices(fern::IndexBuffer* indices) {
        indices->retain();
        _indices->release();
        _indices = indices;
    }

    void draw(fern::Renderer* renderer, const fern::Mat4& transform, uint32_t flags) override {
        if (_path == Path::MESH) {
            _mesh.init(_globalZOrder, 0, _state, _block, _vertices->getBufferName(),
                       _indices->getBufferName(), GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, transform, flags);
            renderer->addCommand(&_mesh);
        } else {
            _command.init(_globalZOrder, 0, _state, fern::BlendFunc::BLEND_OFF, _primitive, transform, flags);
            renderer->addCommand(&_command);
        }
    }
    using fern::Node::draw;

private:
    using Vertex = fern_test::SquareBuffers::Vertex;

    BufferSquare(Path path, fern_test::SquareBuffers square)
        : _path(path), _vertices(square.vertices), _indices(square.indices) {
        _vertices->retain();
        _indices->retain();
        fern::VertexData* data = fern::VertexData::create();
        for (const fern::VertexStreamAttribute& stream : fern_test::SquareBuffers::streams())
            data->setStream(_vertices, stream);
        _primitive = path == Path::INDEXED_PRIMITIVE
                         ? fern::Primitive::create(data, _indices, GL_TRIANGLES)
                         : fern::Primitive::create(data, nullptr, GL_TRIANGLE_STRIP);
        _primitive->setCount(path == Path::INDEXED_PRIMITIVE ? 6 : 4);
        _primitive->retain();
        _block = fern::RenderState::StateBlock::create();
        _block->setDepthTest(false);
        _block->retain();
        useRunningProgram();
    }

    Path _path;
    fern::VertexBuffer* _vertices;                    // retained
    fern::IndexBuffer* _indices;                      // retained
    fern::Primitive* _primitive = nullptr;            // retained
    fern::GLProgramState* _state = nullptr;           // retained
    fern::RenderState::StateBlock* _block = nullptr;  // retained
    fern::PrimitiveCommand _command;
    fern::MeshCommand _mesh;
};

TEST_F(DirectorDrawingTest, FramesDrawTheRunningSceneAndThePicturesMove) {
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    SlidingQuad* red = SlidingQuad::create(10, 100, Color4B::RED);
    SlidingQuad* green = SlidingQuad::create(10, 300, Color4B::GREEN);
    scene->addChild(red);
    scene->addChild(green);
    red->scheduleUpdate();
    green->scheduleUpdate();
    int afterVisit = 0;
    director->getEventDispatcher()->addCustomEventListener(Director::EVENT_AFTER_VISIT,
                                                           [&](fern::EventCustom*) { ++afterVisit; });
    director->runWithScene(scene);

    director->mainLoop();
    EXPECT_EQ(readPixel(15, 105), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1) << "both quads share one material";

    for (int frame = 1; frame < 120; ++frame) director->mainLoop();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(afterVisit, 120);
    EXPECT_EQ(readPixel(15, 105), (Pixel{0, 0, 0, 255})) << "moved away";
    EXPECT_EQ(readPixel(140, 105), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(140, 305), (Pixel{0, 255, 0, 255}));
}

TEST_F(DirectorDrawingTest, EachFrameStartsFromTheDefaultFrameBuffersClearValues) {
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    scene->addChild(QuadNode::create(0, 0, 10, 10, Color4B::RED));
    director->runWithScene(scene);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    GLRecorder gl;
    director->mainLoop();
    EXPECT_EQ(readPixel(100, 100), (Pixel{0, 0, 0, 255})) << "opaque black";
    EXPECT_EQ(readPixel(5, 5), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(gl.count("glDrawElements"), 2) << "the camera's depth brush, then the quad";

    director->getDefaultFBO()->setClearColor(fern::Color4F(0, 0, 1, 1));
    director->mainLoop();
    EXPECT_EQ(readPixel(100, 100), (Pixel{0, 0, 255, 255}));
    director->getDefaultFBO()->setClearColor(fern::Color4F::BLACK);
}

// The director ends with a sprite batch still waiting in the pool and a texture bound on unit 3. The next
// director draws on a new view, whose context hands out the same GL names again: nothing of the old
// context may reach it.
TEST_F(DirectorDrawingTest, ANewViewAfterTheEndStartsFreeOfTheOldContext) {
    fern::Texture2D* red = sprite_test::texture("red", 1, 1, {255, 0, 0, 255});
    fern::SpriteBatchNode::createWithTexture(red, 0)->addChild(fern::Sprite::createWithTexture(red));
    fern::GL::bindTexture2DN(3, red->getName());
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();

    NextGLView next;
    ASSERT_TRUE(next.open());
    Director* director = Director::getInstance();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    fern::GL::bindTexture2DN(3, texture);
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE3) << "the new context starts on unit 0";
    fern::GL::bindTexture2DN(0, 0);

    fern::Texture2D* green = sprite_test::texture("green", 1, 1, {0, 255, 0, 255});
    fern::SpriteBatchNode* batch = fern::SpriteBatchNode::createWithTexture(green, 0);
    fern::Sprite* cover = fern::Sprite::createWithTexture(green);
    cover->setScale(2000);
    cover->setPosition(
        fern::Vec2(director->getVisibleSize().width / 2, director->getVisibleSize().height / 2));
    batch->addChild(cover);
    GLRecorder gl;
    sprite_test::showFrame({batch});
    // Deleting the old batch's names here would take the new batch's buffers, and its next draw would read
    // its indices from nowhere.
    ASSERT_EQ(gl.count("glDeleteBuffers"), 0);
    ASSERT_EQ(gl.count("glDeleteTextures"), 0);
    director->mainLoop();
    EXPECT_EQ(readPixel(5, 5), (Pixel{0, 255, 0, 255}));
}

// A sprite batch, a label and a render texture, each with GL names of its own, kept past the director's
// end. The next view's context hands out the same names to its own objects: when the kept nodes go after
// it has drawn, they must neither delete nor bind anything there.
TEST_F(DirectorDrawingTest, NodesKeptPastTheEndGoWithoutTouchingTheNextViewsObjects) {
    fern::Texture2D* red = sprite_test::texture("red", 1, 1, {255, 0, 0, 255});
    fern::SpriteBatchNode* keptBatch = fern::SpriteBatchNode::createWithTexture(red, 0);
    keptBatch->addChild(fern::Sprite::createWithTexture(red));
    fern::Label* keptLabel = fern::Label::createWithSystemFont("kept", "Helvetica", 20);
    fern::RenderTexture* keptTarget = fern::RenderTexture::create(16, 16);
    sprite_test::showFrame({keptBatch, keptLabel, keptTarget});
    std::vector<fern::Node*> kept{keptBatch, keptLabel, keptTarget};
    for (fern::Node* node : kept) node->retain();
    fern_test::purgeDirector();

    NextGLView next;
    ASSERT_TRUE(next.open());
    Director* director = Director::getInstance();
    // The same kinds of object again, so that they hold the names the kept ones have.
    fern::Texture2D* green = sprite_test::texture("green", 1, 1, {0, 255, 0, 255});
    fern::SpriteBatchNode* batch = fern::SpriteBatchNode::createWithTexture(green, 0);
    fern::Sprite* left = fern::Sprite::createWithTexture(green);
    left->setScale(100);
    left->setPosition(fern::Vec2(50, 240));
    batch->addChild(left);
    fern::Label* label = fern::Label::createWithSystemFont("new", "Helvetica", 20);
    label->setPosition(fern::Vec2(160, 460));
    fern::RenderTexture* target = fern::RenderTexture::create(100, 100);
    target->setPosition(fern::Vec2(250, 240));
    target->setClearColor(fern::Color4F(0, 0, 1, 1));
    target->setAutoDraw(true);
    target->setClearFlags(GL_COLOR_BUFFER_BIT);
    sprite_test::showFrame({batch, label, target});
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    for (fern::Node* node : kept) node->release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the kept nodes went";
    director->mainLoop();
    director->mainLoop();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(readPixel(50, 240), (Pixel{0, 255, 0, 255})) << "the new batch";
    EXPECT_EQ(readPixel(250, 240), (Pixel{0, 0, 255, 255})) << "the new render texture";
}

// A render texture, a sprite batch, a draw node, a label, a frame buffer, two primitives and a mesh, each
// with GL names of its own, kept past the director's end, then drawn under the next view, whose context
// hands out the same names to its own objects. Nothing kept binds, clears or draws into a name of the ended
// context, and no node reaches the ended director. The batch and the draw node, given the next view's
// texture and program, draw right from buffers made anew; the others have nothing left to draw with: the
// primitives' and the mesh's buffers went with the ended context, and a draw that reads one is not made,
// even beside an index buffer of the next view.
TEST_F(DirectorDrawingTest, ObjectsKeptPastTheEndDrawnUnderTheNextViewLeaveItRight) {
    fern::Texture2D* red = sprite_test::texture("red", 1, 1, {255, 0, 0, 255});
    fern::SpriteBatchNode* keptBatch = fern::SpriteBatchNode::createWithTexture(red, 0);
    fern::Sprite* square = fern::Sprite::createWithTexture(red);
    square->setScale(60);
    square->setPosition(fern::Vec2(60, 100));
    keptBatch->addChild(square);
    fern::DrawNode* keptDrawing = fern::DrawNode::create();
    const fern::Vec2 corners[] = {{140, 60}, {180, 60}, {180, 100}, {140, 100}};
    keptDrawing->drawPolygon(corners, 4, fern::Color4F(0, 1, 1, 1), 0, fern::Color4F(0, 0, 0, 0));
    fern::Label* keptLabel = fern::Label::createWithSystemFont("kept", "Helvetica", 20);
    keptLabel->setPosition(fern::Vec2(160, 440));
    // Drawn into every frame, cleared with a colour of its own first.
    fern::RenderTexture* keptTarget = fern::RenderTexture::create(40, 40);
    keptTarget->setPosition(fern::Vec2(60, 400));
    keptTarget->setClearColor(fern::Color4F(1, 0, 1, 1));
    keptTarget->setClearFlags(GL_COLOR_BUFFER_BIT);
    keptTarget->setAutoDraw(true);
    keptTarget->addChild(fern_test::QuadNode::create(0, 0, 20, 20, Color4B::YELLOW));
    // Cleared with the others at the start of every frame.
    fern::experimental::FrameBuffer* keptBuffer = fern::experimental::FrameBuffer::create(1, 4, 4);
    keptBuffer->attachRenderTarget(fern::experimental::RenderTargetBase::create(
        fern::experimental::RenderTargetBase::Type::Texture2D, fern_test::makeSolidTexture(0, 0, 0, 255)));
    keptBuffer->setClearColor(fern::Color4F(1, 1, 0, 1));
    BufferSquare* keptIndexed =
        BufferSquare::create(BufferSquare::Path::INDEXED_PRIMITIVE, 20, 180, Color4B::RED);
    BufferSquare* keptArrays =
        BufferSquare::create(BufferSquare::Path::VERTEX_DATA_PRIMITIVE, 70, 180, Color4B::GREEN);
    BufferSquare* keptMesh = BufferSquare::create(BufferSquare::Path::MESH, 120, 180, Color4B::BLUE);
    const std::initializer_list<fern::Node*> squares{keptIndexed, keptArrays, keptMesh};
    std::vector<fern::Ref*> kept{keptBatch,  keptDrawing, keptLabel,  keptTarget,
                                 keptBuffer, keptIndexed, keptArrays, keptMesh};
    for (fern::Ref* object : kept) object->retain();
    sprite_test::showFrame(
        {keptBatch, keptDrawing, keptLabel, keptTarget, keptIndexed, keptArrays, keptMesh});
    ASSERT_EQ(readPixel(35, 195), (Pixel{255, 0, 0, 255})) << "the primitive of indices, before the end";
    ASSERT_EQ(readPixel(85, 195), (Pixel{0, 255, 0, 255})) << "the primitive of vertex data";
    ASSERT_EQ(readPixel(135, 195), (Pixel{0, 0, 255, 255})) << "the mesh";
    fern_test::purgeDirector();

    NextGLView next;
    ASSERT_TRUE(next.open());
    Director* director = Director::getInstance();
    fern::RenderTexture* target = fern::RenderTexture::create(100, 100);
    target->setPosition(fern::Vec2(250, 240));
    target->setClearColor(fern::Color4F(0, 0, 1, 1));
    target->setClearFlags(GL_COLOR_BUFFER_BIT);
    target->setAutoDraw(true);
    fern::Scene* scene = sprite_test::showFrame({target});
    director->mainLoop();

    for (fern::Node* node :
         std::initializer_list<fern::Node*>{keptBatch, keptDrawing, keptLabel, keptTarget}) {
        scene->addChild(node);
    }
    for (fern::Node* square : squares) {
        static_cast<BufferSquare*>(square)->useRunningProgram();
        scene->addChild(square);
    }
    keptMesh->setIndices(fern_test::makeSquareBuffers(120, 180, 30, Color4B::BLUE).indices);
    keptBatch->setTexture(sprite_test::texture("green", 1, 1, {0, 255, 0, 255}));
    keptBatch->setGLProgramState(fern::GLProgramState::getOrCreateWithGLProgramName(
        fern::GLProgram::ShaderName::POSITION_TEXTURE_COLOR));
    keptDrawing->setGLProgramState(fern::GLProgramState::getOrCreateWithGLProgramName(
        fern::GLProgram::ShaderName::POSITION_LENGTH_TEXTURE_COLOR));
    for (int frame = 0; frame < 2; ++frame) {
        director->mainLoop();
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "frame " << frame;
    }
    EXPECT_EQ(readPixel(60, 100), (Pixel{0, 255, 0, 255})) << "the kept batch, with the new texture";
    EXPECT_EQ(readPixel(160, 80), (Pixel{0, 255, 255, 255})) << "the kept draw node";
    EXPECT_EQ(readPixel(250, 240), (Pixel{0, 0, 255, 255})) << "the new render texture";
    EXPECT_EQ(readPixel(60, 400), (Pixel{0, 0, 0, 255})) << "the kept render texture shows nothing";
    EXPECT_EQ(readPixel(35, 195), (Pixel{0, 0, 0, 255})) << "the kept primitive of indices draws nothing";
    EXPECT_EQ(readPixel(85, 195), (Pixel{0, 0, 0, 255})) << "the kept primitive of vertex data";
    EXPECT_EQ(readPixel(135, 195), (Pixel{0, 0, 0, 255})) << "the mesh of kept vertices and new indices";
    EXPECT_EQ(readPixel(160, 240), (Pixel{0, 0, 0, 255})) << "the rest of the view";
    for (fern::Ref* object : kept) object->release();
}

}  // namespace
