/*
 * Fills a triangle draw command and applies its material: init stores the geometry and refreshes
 * the material id when update reports a change, and useMaterial sets up GL for the draw.
 */
#include "renderer/TrianglesCommand.h"

#include "renderer/GLProgramState.h"

namespace fern {

void TrianglesCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                            const BlendFunc& blendType, const Triangles& triangles, const Mat4& mv,
                            uint32_t flags) {
    RenderCommand::init(globalOrder, mv, flags);
    _triangles = triangles;
    // A trailing partial triangle is dropped: 8 indices become 6, and 2 become 0.
    _triangles.indexCount -= _triangles.indexCount % 3;
    _mv = mv;
    if (_material.update(textureID, glProgramState, blendType)) generateMaterialID();
}

void TrianglesCommand::generateMaterialID() {
    _material.generateMaterialID();
}

void TrianglesCommand::useMaterial() const {
    _material.bindTextureAndBlend();
    _material._glProgramState->apply(_mv);
}

}  // namespace fern
