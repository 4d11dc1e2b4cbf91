/*
 * Tests how render state blocks track their difference from the defaults, and how binding and
 * restoring them turns into GL calls. A shared default block mirrors what has been applied to GL:
 * binding a block updates it, and restoring uses its bits to decide what to put back. Most tests
 * set up their state first and only then start a recorder, so the trace holds just the calls under
 * test. The last test leaves the blocks aside and checks the draw calls issued for indexed and
 * plain vertex data.
 */
#include <gtest/gtest.h>

#include "support/RenderTestKit.h"
#include "base/AutoreleasePool.h"
#include "renderer/GLStateCache.h"
#include "renderer/IndexBuffer.h"
#include "renderer/Pass.h"
#include "renderer/Primitive.h"
#include "renderer/RenderState.h"
#include "renderer/Texture2D.h"
#include "renderer/VertexBuffer.h"
#include "renderer/VertexData.h"

using fern::RenderState;
using fern_test::GLRecorder;
using Block = fern::RenderState::StateBlock;

namespace {

// Starts every test with GL, the state cache and the shared default block in agreement. Without
// that, a bind could skip a call that is needed or issue an extra one, and the exact traces would
// depend on which test ran before.
class RenderStateTest : public fern_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Bring GL and the default block to the defaults the block describes.
        RenderState::finalize();
        RenderState::initialize();
        // These four calls match what a fresh block assumes: blending and depth test on, depth
        // writes and face culling off.
        glEnable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        // The raw GL calls above bypass the state cache, so it must forget what it believed before
        // the next cached call relies on it.
        fern::GL::invalidateStateCache();
    }
    void TearDown() override {
        // Objects made by the create() calls are let go while the base fixture is still set up,
        // since releasing them may need what it provides.
        pool.clear();
        RenderTest::TearDown();
    }
    // The shared block that records which fields currently differ from the defaults in GL.
    Block* defaults() const { return Block::_defaultState; }
    fern::AutoreleasePool pool{"render state test"};
};

TEST(StateBlock, BitsFollowWhetherEachFieldDiffersFromItsDefault) {
    fern::AutoreleasePool pool{"state block test"};
    Block* block = Block::create();
    EXPECT_EQ(block->getBits(), 0u);
    // Depth testing is on by default, so switching it off is the change that sets the bit. Setting
    // a field back to its default clears the bit again, so the bits do not simply record which
    // setters were called.
    block->setDepthTest(false);
    EXPECT_EQ(block->getBits(), 8u);
    block->setDepthTest(true);
    EXPECT_EQ(block->getBits(), 0u);

    // Source and destination share one bit, and it clears only when the pair is back to GL_ONE and
    // GL_ZERO.
    block->setBlendSrc(GL_SRC_ALPHA);
    EXPECT_EQ(block->getBits(), 2u) << "judged against the block's destination GL_ZERO";
    block->setBlendSrc(GL_ONE);
    EXPECT_EQ(block->getBits(), 0u);

    struct Case {
        void (*set)(Block*);
        uint64_t bit;
    } cases[] = {
        {[](Block* b) { b->setBlend(false); }, 1},
        {[](Block* b) { b->setCullFace(true); }, 4},
        {[](Block* b) { b->setDepthWrite(true); }, 16},
        {[](Block* b) { b->setDepthFunction(GL_LEQUAL); }, 32},
        {[](Block* b) { b->setCullFaceSide(GL_FRONT); }, 64},
        {[](Block* b) { b->setFrontFace(GL_CW); }, 2048},
    };
    for (const Case& c : cases) {
        // A new block for each case means the expected value is that one setter's bit, with
        // nothing left over from the row before.
        Block* fresh = Block::create();
        c.set(fresh);
        EXPECT_EQ(fresh->getBits(), c.bit);
    }
}

TEST_F(RenderStateTest, RestoringWithEveryChangedBitOverriddenIssuesNothing) {
    Block* block = Block::create();
    block->setCullFace(true);
    block->setDepthWrite(true);
    // This applies both fields without restoring anything first, which leaves the default block
    // with two changed bits for the restores below to work on.
    block->bindNoRestore();
    GLRecorder gl;
    // The argument names the fields that the next block will set itself. Putting those back first
    // would be wasted work, so restore skips them; as they are all that changed, no call is made.
    Block::restore(Block::RS_CULL_FACE | Block::RS_DEPTH_WRITE);
    EXPECT_TRUE(gl.calls().empty());
    Block::restore(0);
    EXPECT_EQ(gl.count("glDisable", {GL_CULL_FACE}), 1);
    EXPECT_EQ(gl.count("glDepthMask", {GL_FALSE}), 1);
    EXPECT_EQ(defaults()->getBits(), 0u);
}

TEST_F(RenderStateTest, RestoreRunsInItsFixedOrderAndBringsGLBackToTheDefaults) {
    // The fields are set in the reverse of the order expected from restore, so the trace cannot
    // match merely by following the setters.
    Block* block = Block::create();
    block->setDepthFunction(GL_GREATER);
    block->setDepthWrite(true);
    block->setDepthTest(false);
    block->setFrontFace(GL_CW);
    block->setCullFaceSide(GL_FRONT);
    block->setCullFace(true);
    block->setBlend(false);
    block->bindNoRestore();
    // Binding copies the changed bits into the default block, and a later restore finds its work
    // there.
    EXPECT_EQ(defaults()->getBits(), block->getBits());
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));

    GLRecorder gl;
    Block::restore(0);
    EXPECT_EQ(gl.trace({"glEnable", "glDisable", "glCullFace", "glFrontFace", "glDepthMask", "glDepthFunc"}),
              (std::vector<std::string>{
                  "glEnable(" + std::to_string(GL_BLEND) + ")",
                  "glDisable(" + std::to_string(GL_CULL_FACE) + ")",
                  "glCullFace(" + std::to_string(GL_BACK) + ")",
                  "glFrontFace(" + std::to_string(GL_CCW) + ")",
                  "glEnable(" + std::to_string(GL_DEPTH_TEST) + ")",
                  "glDepthMask(0)",
                  "glDepthFunc(" + std::to_string(GL_LESS) + ")",
              }));
    // The trace shows only which calls were made; these queries confirm the state GL ended up in.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint front = 0;
    glGetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_EQ(front, GL_CCW);
}

TEST_F(RenderStateTest, BindingAppliesOnlyFieldsThatDifferFromTheDefaultBlock) {
    Block* block = Block::create();
    block->setBlendSrc(GL_SRC_ALPHA);
    block->setBlendDst(GL_ONE_MINUS_SRC_ALPHA);
    block->setDepthTest(false);
    GLRecorder gl;
    block->bind();
    EXPECT_EQ(gl.count("glBlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}), 1);
    EXPECT_EQ(gl.count("glDisable", {GL_DEPTH_TEST}), 1);
    gl.clear();
    // The first bind stored the values in the default block, so a second one finds nothing that
    // differs and nothing to restore.
    block->bind();
    EXPECT_TRUE(gl.calls().empty()) << "the default block already holds every field";
}

TEST_F(RenderStateTest, ARenderStateAppliesItsAncestorsBlocksTopDownAndRestoresTheRest) {
    fern::Material* material = fern::Material::create(nullptr);
    fern::Technique* technique = fern::Technique::create(material);
    fern::Pass* pass = fern::Pass::create(technique);

    // Both levels set the depth function, with different values, so the trace shows the order in
    // which they apply. The technique gets no block of its own and adds no calls.
    Block* materialBlock = Block::create();
    materialBlock->setCullFace(true);
    materialBlock->setDepthFunction(GL_LEQUAL);
    material->setStateBlock(materialBlock);
    Block* passBlock = Block::create();
    passBlock->setDepthFunction(GL_GREATER);
    pass->setStateBlock(passBlock);

    // Something earlier left depth writes on; neither level sets them, so the bind puts them back.
    Block* earlier = Block::create();
    earlier->setDepthWrite(true);
    earlier->bindNoRestore();

    GLRecorder gl;
    // The qualified name picks the base class's bind, even if Pass has one of its own. The restore
    // comes first, then the material's block, then the pass's, so the depth function goes to
    // GL_LEQUAL and ends at GL_GREATER.
    pass->RenderState::bind(pass);
    EXPECT_EQ(gl.trace({"glEnable", "glDisable", "glDepthMask", "glDepthFunc"}),
              (std::vector<std::string>{
                  "glDepthMask(0)",
                  "glEnable(" + std::to_string(GL_CULL_FACE) + ")",
                  "glDepthFunc(" + std::to_string(GL_LEQUAL) + ")",
                  "glDepthFunc(" + std::to_string(GL_GREATER) + ")",
              }));
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_GREATER);
    Block::restore(0);
}

TEST_F(RenderStateTest, ARenderStateBindsItsOwnTextureBeforeItsBlocks) {
    fern::Material* material = fern::Material::create(nullptr);
    fern::Technique* technique = fern::Technique::create(material);
    fern::Pass* pass = fern::Pass::create(technique);
    const unsigned char white[4] = {255, 255, 255, 255};
    auto* texture = new fern::Texture2D();
    ASSERT_TRUE(
        texture->initWithData(white, 4, fern::Texture2D::PixelFormat::RGBA8888, 1, 1, fern::Size(1, 1)));
    auto* other = new fern::Texture2D();
    ASSERT_TRUE(
        other->initWithData(white, 4, fern::Texture2D::PixelFormat::RGBA8888, 1, 1, fern::Size(1, 1)));
    // The material gets a different texture, so a bind that also walked up to the ancestors'
    // textures would show as an extra call in the trace.
    material->setTexture(other);
    pass->setTexture(texture);
    Block* passBlock = Block::create();
    passBlock->setCullFace(true);
    pass->setStateBlock(passBlock);
    // Each texture starts with one reference from new, and setTexture adds the owner's. Releasing
    // ours only after that leaves the pass's as the one remaining reference.
    texture->release();
    other->release();
    EXPECT_EQ(texture->getReferenceCount(), 1u) << "the pass holds it";
    // Starting from texture 0 means the pass's texture is not already the current one, so its bind
    // has to reach GL and appear in the trace.
    fern::GL::bindTexture2D(0);

    GLRecorder gl;
    pass->RenderState::bind(pass);
    EXPECT_EQ(gl.trace({"glBindTexture", "glEnable"}),
              (std::vector<std::string>{
                  "glBindTexture(" + std::to_string(GL_TEXTURE_2D) + ", " +
                      std::to_string(texture->getName()) + ")",
                  "glEnable(" + std::to_string(GL_CULL_FACE) + ")",
              }))
        << "only the pass's own texture, the ancestors' are not bound";
    Block::restore(0);
}

TEST_F(RenderStateTest, PrimitivesDrawTheirIndexRangeWithTheIndexSize) {
    // Twelve bytes per vertex, three floats, and room for four vertices. Writing four vertices
    // from index 1 would need a fifth, which is why the second update is refused.
    fern::VertexBuffer* vertices = fern::VertexBuffer::create(12, 4);
    ASSERT_NE(vertices, nullptr);
    const float positions[] = {0, 0, 0, 320, 0, 0, 0, 480, 0, 320, 480, 0};
    ASSERT_TRUE(vertices->updateVertices(positions, 4, 0));
    EXPECT_FALSE(vertices->updateVertices(positions, 4, 1)) << "past the end";

    fern::VertexData* data = fern::VertexData::create();
    fern::VertexStreamAttribute position;
    position._semantic = 0;
    position._size = 3;
    ASSERT_TRUE(data->setStream(vertices, position));

    fern::IndexBuffer* indices =
        fern::IndexBuffer::create(fern::IndexBuffer::IndexType::INDEX_TYPE_UINT_32, 18);
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(indices->getIndexSize(), 4);
    // The real indices sit at positions 6 to 11 and form two triangles covering the rectangle. The
    // zeros around them make triangles without area, so a start of 6 can be told apart from 0
    // without upsetting the draw.
    const uint32_t values[18] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 2, 1, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(indices->updateIndices(values, 18, 0));

    fern::Primitive* primitive = fern::Primitive::create(data, indices, GL_TRIANGLES);
    primitive->setStart(6);
    primitive->setCount(12);
    GLRecorder gl;
    primitive->draw();
    EXPECT_EQ(gl.count("glEnableVertexAttribArray", {0}), 1);
    EXPECT_EQ(gl.count("glVertexAttribPointer", {0, 3, GL_FLOAT, 0, 12, 0}), 1);
    // The last argument is a byte offset, not an index: start 6 times 4 bytes per index gives 24.
    EXPECT_EQ(gl.count("glDrawElements", {GL_TRIANGLES, 12, GL_UNSIGNED_INT, 24}), 1);
    EXPECT_EQ(gl.count("glBindBuffer", {GL_ELEMENT_ARRAY_BUFFER, 0}), 1);
    EXPECT_EQ(gl.count("glBindBuffer", {GL_ARRAY_BUFFER, 0}), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    gl.clear();
    // Without an index buffer the primitive draws the vertices in order, and start and count then
    // refer to vertices.
    fern::Primitive* arrays = fern::Primitive::create(data, nullptr, GL_TRIANGLE_STRIP);
    arrays->setStart(0);
    arrays->setCount(4);
    arrays->draw();
    EXPECT_EQ(gl.count("glDrawArrays", {GL_TRIANGLE_STRIP, 0, 4}), 1);
    EXPECT_EQ(gl.count("glEnableVertexAttribArray"), 0) << "the attribute array is still on";
    // Enabled attribute arrays outlast the draw, so they are switched off here to keep them from
    // reaching later tests.
    fern::GL::enableVertexAttribs(0);
}

}  // namespace
