/*
 * Filters GL calls: a setter compares its arguments with the values last recorded in static
 * variables and calls GL only when they differ. This holds only while such changes go through
 * these functions; a direct GL call leaves the records out of date. The delete functions clear
 * matching records as well, because GL may hand out a freed name again.
 */
#include "renderer/GLStateCache.h"

#include "base/Configuration.h"
#include "base/Director.h"
#include "base/ResetRegistry.h"
#include "platform/GLExtensionFunctions.h"
#include "renderer/RenderState.h"

namespace fern {
namespace GL {

namespace {

// Matches no GL name, so the first call of each kind always reaches GL.
constexpr GLuint kUnset = 0xFFFFFFFF;
constexpr int kMaxTextureUnits = 16;
constexpr int kMaxVertexAttribs = 16;

GLuint s_currentProgram = kUnset;
GLenum s_blendSrc = kUnset;
GLenum s_blendDst = kUnset;
GLenum s_activeTexture = kUnset;
GLuint s_boundTextures[kMaxTextureUnits] = {kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset,
                                            kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};
uint32_t s_attributeFlags = 0;
GLuint s_vao = 0;

}  // namespace

// Leaves s_activeTexture alone, because the context still has that unit active and bindTextureN
// relies on the record matching it.
void invalidateStateCache() {
    Director::getInstance()->resetMatrixStack();
    s_attributeFlags = 0;
    s_currentProgram = kUnset;
    for (GLuint& texture : s_boundTextures) texture = kUnset;
    s_blendSrc = kUnset;
    s_blendDst = kUnset;
    s_vao = 0;
}

void forgetContext() {
    s_activeTexture = kUnset;
}

namespace {
// Run by the director's reset, at its place in the order.
const ResetStepRegistration s_resetStep(ResetStep::GL_STATE_CACHE, &invalidateStateCache);
}  // namespace

void useProgram(GLuint program) {
    if (program == s_currentProgram) return;
    s_currentProgram = program;
    glUseProgram(program);
}

void deleteProgram(GLuint program) {
    // Otherwise a new program given the same name would be taken for the current one, and
    // useProgram would skip it.
    if (program == s_currentProgram) s_currentProgram = kUnset;
    glDeleteProgram(program);
}

// Mirrors the change into the render state's default block, so that both agree on what GL was
// told. With blending off, the factors are recorded here but neither sent nor mirrored, since GL
// does not use them then.
void blendFunc(GLenum sfactor, GLenum dfactor) {
    if (sfactor == s_blendSrc && dfactor == s_blendDst) return;
    s_blendSrc = sfactor;
    s_blendDst = dfactor;
    RenderState::StateBlock* defaultState = RenderState::StateBlock::_defaultState;
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
        defaultState->setBlend(false);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
        defaultState->setBlend(true);
        defaultState->setBlendSrc(sfactor);
        defaultState->setBlendDst(dfactor);
    }
}

void bindTexture2D(GLuint textureId) {
    bindTexture2DN(0, textureId);
}

void bindTexture2DN(GLuint textureUnit, GLuint textureId) {
    bindTextureN(textureUnit, textureId, GL_TEXTURE_2D);
}

// glBindTexture works on the active unit, so the unit is switched first, and only when it differs
// from the last one.
void bindTextureN(GLuint textureUnit, GLuint textureId, GLuint textureType) {
    if (s_boundTextures[textureUnit] == textureId) return;
    s_boundTextures[textureUnit] = textureId;
    if (s_activeTexture != GL_TEXTURE0 + textureUnit) {
        s_activeTexture = GL_TEXTURE0 + textureUnit;
        glActiveTexture(s_activeTexture);
    }
    glBindTexture(textureType, textureId);
}

void deleteTexture(GLuint textureId) {
    for (GLuint& texture : s_boundTextures) {
        if (texture == textureId) texture = kUnset;
    }
    glDeleteTextures(1, &textureId);
}

void bindVAO(GLuint vaoId) {
    if (!Configuration::getInstance()->supportsShareableVAO() || s_vao == vaoId) return;
    // Without a current context there is nothing to bind in (objects going after their view did).
    if (!extensions().hasVertexArrayObject()) return;
    s_vao = vaoId;
    extensions().bindVertexArrayOES(vaoId);
}

void deleteVAO(GLuint vaoId) {
    if (!extensions().hasVertexArrayObject()) return;
    if (s_vao == vaoId) s_vao = 0;
    extensions().deleteVertexArraysOES(1, &vaoId);
}

// Only arrays whose bit differs are touched. Going from flags 3 to 5 gives changed = 6: array 1 is
// switched off, array 2 on, and array 0 stays as it is.
void enableVertexAttribs(uint32_t flags) {
    bindVAO(0);
    const uint32_t changed = flags ^ s_attributeFlags;
    for (int i = 0; i < kMaxVertexAttribs; ++i) {
        const uint32_t bit = 1u << i;
        if (!(changed & bit)) continue;
        if (flags & bit) {
            glEnableVertexAttribArray(i);
        } else {
            glDisableVertexAttribArray(i);
        }
    }
    s_attributeFlags = flags;
}

void setProjectionMatrixDirty() {}

}  // namespace GL
}  // namespace fern
