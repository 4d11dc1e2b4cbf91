/*
 * Checks that the GL state cache sends a call to GL only when the state asked for differs from
 * what it remembers, and that deleting or invalidating makes it forget. Setup that must not be
 * counted runs before the GLRecorder is created, and clear() drops the recorded calls between
 * steps. Tests that leave a program in use or attribute arrays on set them back to 0 before they
 * end. Two fixtures separate the cases with vertex array objects from the one without.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "support/RenderTestKit.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "platform/GLExtensionFunctions.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"

using fern::RenderState;
using fern_test::GLRecorder;
namespace GL = fern::GL;

namespace {

class GLStateCacheTest : public fern_test::RenderTest {};
class GLStateCacheWithoutVAOTest : public fern_test::RenderTestWithoutVAO {};

// Asks GL itself, not the cache. A failed query leaves the -1 in place, so it can't pass for 0,
// which means no object is bound.
GLint boundVAO() {
    GLint vao = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &vao);
    return vao;
}

TEST_F(GLStateCacheTest, TexturesAreBoundOncePerUnitAndUnitsSwitchOnlyWhenNeeded) {
    GLRecorder gl;
    GL::bindTexture2D(7);
    GL::bindTexture2D(7);
    EXPECT_EQ(gl.count("glBindTexture"), 1);
    EXPECT_EQ(gl.count("glActiveTexture"), 0) << "unit 0 is already active";

    gl.clear();
    // Unit 0 already holds 7, yet unit 3 still needs its own bind. The trace also fixes the order:
    // binding before the switch would change unit 0.
    GL::bindTexture2DN(3, 7);
    EXPECT_EQ(gl.trace({"glActiveTexture", "glBindTexture"}),
              (std::vector<std::string>{"glActiveTexture(" + std::to_string(GL_TEXTURE3) + ")",
                                        "glBindTexture(" + std::to_string(GL_TEXTURE_2D) + ", 7)"}));

    gl.clear();
    // The entry for unit 3 keeps the name without its target, so the 2D call finds 8 there and
    // sends nothing.
    GL::bindTextureN(3, 8, GL_TEXTURE_CUBE_MAP);
    GL::bindTexture2DN(3, 8);
    EXPECT_EQ(gl.count("glBindTexture", {GL_TEXTURE_CUBE_MAP, 8}), 1);
    EXPECT_EQ(gl.count("glBindTexture"), 1) << "both targets share the unit's cache";
    EXPECT_EQ(gl.count("glActiveTexture"), 0);
}

TEST_F(GLStateCacheTest, DeletingATextureForgetsItOnEveryUnit) {
    GLuint texture = fern_test::makeSolidTexture(1, 2, 3, 4);
    GL::bindTexture2DN(0, texture);
    GL::bindTexture2DN(2, texture);
    GL::bindTexture2DN(1, 99);
    GLRecorder gl;
    GL::deleteTexture(texture);
    EXPECT_EQ(gl.count("glDeleteTextures", {1}), 1);
    gl.clear();
    // GL may hand out a deleted name again, so a stale entry would skip the bind of a new texture
    // with the same number.
    GL::bindTexture2DN(0, texture);
    GL::bindTexture2DN(2, texture);
    GL::bindTexture2DN(1, 99);
    EXPECT_EQ(gl.count("glBindTexture"), 2) << "units 0 and 2 were forgotten, unit 1 was not";
}

TEST_F(GLStateCacheTest, InvalidatingForgetsProgramsButKeepsTheActiveUnit) {
    GL::useProgram(5);
    // Makes unit 2 active before recording starts, so the later bind on that unit shows whether
    // the reset kept it.
    GL::bindTexture2DN(2, 9);
    GLRecorder gl;
    GL::useProgram(5);
    EXPECT_EQ(gl.count("glUseProgram"), 0);

    GL::invalidateStateCache();
    GL::useProgram(5);
    EXPECT_EQ(gl.count("glUseProgram", {5}), 1);
    GL::bindTexture2DN(2, 9);
    EXPECT_EQ(gl.count("glBindTexture", {GL_TEXTURE_2D, 9}), 1);
    EXPECT_EQ(gl.count("glActiveTexture"), 0) << "the active unit survives the reset";
    GL::useProgram(0);
}

TEST_F(GLStateCacheTest, InvalidatingResetsTheDirectorsMatrixStacks) {
    fern::Director* director = fern::Director::getInstance();
    fern::Mat4 moved;
    moved.translate(1, 2, 3);
    director->pushMatrix(fern::MatrixStackType::MODELVIEW);
    director->loadMatrix(fern::MatrixStackType::MODELVIEW, moved);
    GL::invalidateStateCache();
    EXPECT_EQ(director->getMatrix(fern::MatrixStackType::MODELVIEW), fern::Mat4());
    EXPECT_EQ(director->getMatrix(fern::MatrixStackType::PROJECTION), fern::Mat4());
}

TEST_F(GLStateCacheTest, DeletingTheCurrentProgramMakesTheNextUseReachGL) {
    GL::useProgram(12);
    GLRecorder gl;
    GL::deleteProgram(12);
    GL::useProgram(12);
    EXPECT_EQ(gl.count("glDeleteProgram", {12}), 1);
    EXPECT_EQ(gl.count("glUseProgram", {12}), 1);
    GL::useProgram(0);
}

TEST_F(GLStateCacheTest, BlendOneZeroDisablesBlendingOnceAndNeverSetsFactors) {
    RenderState::StateBlock* d = RenderState::StateBlock::_defaultState;
    GLRecorder gl;
    // One times the source plus zero times the destination is the plain source, the same as no
    // blending.
    GL::blendFunc(GL_ONE, GL_ZERO);
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(gl.count("glDisable", {GL_BLEND}), 1);
    EXPECT_EQ(gl.count("glBlendFunc"), 0);
    EXPECT_FALSE(d->isBlend());
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    gl.clear();
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(gl.count("glEnable", {GL_BLEND}), 1);
    EXPECT_EQ(gl.count("glBlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}), 1);
    EXPECT_TRUE(d->isBlend());
    EXPECT_EQ(d->getBlendSrc(), static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(d->getBlendDst(), static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
    // The two bits don't read alike: blending is on here, yet RS_BLEND is clear while
    // RS_BLEND_FUNC is set.
    EXPECT_TRUE(d->getBits() & RenderState::StateBlock::RS_BLEND_FUNC);
    EXPECT_FALSE(d->getBits() & RenderState::StateBlock::RS_BLEND);
}

TEST_F(GLStateCacheTest, AttributeArraysSwitchOnlyWhereTheMaskChanges) {
    GLRecorder gl;
    GL::enableVertexAttribs(0b0111);
    EXPECT_EQ(gl.count("glEnableVertexAttribArray"), 3);
    gl.clear();
    GL::enableVertexAttribs(0b0111);
    EXPECT_TRUE(gl.calls().empty());
    // Bit i stands for attribute i. 0b0111 and 0b1101 differ in bits 1 and 3, so 1 goes off, 3
    // goes on, and 0 and 2 are left alone.
    GL::enableVertexAttribs(0b1101);
    EXPECT_EQ(gl.trace({"glEnableVertexAttribArray", "glDisableVertexAttribArray"}),
              (std::vector<std::string>{"glDisableVertexAttribArray(1)", "glEnableVertexAttribArray(3)"}));
    GL::enableVertexAttribs(0);
}

TEST_F(GLStateCacheTest, VertexArrayObjectsAreBoundOnceAndAttributeSwitchesUnbindThem) {
    ASSERT_TRUE(fern::Configuration::getInstance()->supportsShareableVAO());
    GLuint vao = 0;
    GL::extensions().genVertexArraysOES(1, &vao);
    GL::bindVAO(vao);
    EXPECT_EQ(boundVAO(), static_cast<GLint>(vao));
    // An array object records which attribute arrays are on, so a switch made while it is bound
    // would alter that object.
    GL::enableVertexAttribs(1);
    EXPECT_EQ(boundVAO(), 0) << "attribute arrays switched here belong to no array object";
    GL::enableVertexAttribs(0);
    GL::extensions().deleteVertexArraysOES(1, &vao);
}

TEST_F(GLStateCacheWithoutVAOTest, WithoutTheExtensionBindingAVertexArrayObjectDoesNothing) {
    ASSERT_FALSE(fern::Configuration::getInstance()->supportsShareableVAO());
    GLRecorder gl;
    // The name 5 was never generated, so a bind that did reach GL would leave an error for
    // glGetError to find.
    GL::bindVAO(5);
    EXPECT_TRUE(gl.calls().empty());
    EXPECT_EQ(boundVAO(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
