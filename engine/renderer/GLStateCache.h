#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

namespace fern {

// What the engine last told GL, so that redundant calls are skipped. Every change of program, blend
// factors, bound textures, bound vertex array object or enabled attribute arrays goes through here.
namespace GL {

// The vertex attribute arrays the renderer's vertex layouts enable, as bits of the fixed locations.
enum {
    VERTEX_ATTRIB_FLAG_NONE = 0,
    VERTEX_ATTRIB_FLAG_POSITION = 1 << 0,
    VERTEX_ATTRIB_FLAG_COLOR = 1 << 1,
    VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << 2,
    VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
        VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORD,
};

// Forgets everything but the active texture unit, and resets the director's matrix stacks. After a
// reset, the next call of each kind reaches GL.
void invalidateStateCache();
// The context the cache describes is gone with its view: the active texture unit is forgotten too, since
// the next context starts on unit 0 whatever the last one had active. Follows invalidateStateCache.
void forgetContext();

void useProgram(GLuint program);
void deleteProgram(GLuint program);

// {GL_ONE, GL_ZERO} turns blending off instead of setting the factors.
void blendFunc(GLenum sfactor, GLenum dfactor);

// Units 0 to 15.
void bindTexture2D(GLuint textureId);
void bindTexture2DN(GLuint textureUnit, GLuint textureId);
void bindTextureN(GLuint textureUnit, GLuint textureId, GLuint textureType);
void deleteTexture(GLuint textureId);

// Does nothing without shareable vertex array objects.
void bindVAO(GLuint vaoId);
// GL falls back to no array object when the bound one is deleted; the cache follows.
void deleteVAO(GLuint vaoId);
// Unbinds the vertex array object first: attribute arrays switched here belong to no vertex array object.
void enableVertexAttribs(uint32_t flags);

void setProjectionMatrixDirty();

}  // namespace GL
}  // namespace fern
