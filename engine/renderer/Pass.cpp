/*
 * Creates materials, techniques and passes, each child pointing up to its parent, and binds one
 * pass for a draw. A pass uses its own program state or falls back to the one of the node it
 * draws, found by climbing from pass to technique to material. Drawing goes through the buffers
 * that bind returns, after which unbind undoes the render state and the attribute binding.
 */
#include "renderer/Pass.h"

#include <new>

#include "renderer/GLProgramState.h"
#include "renderer/VertexAttribBinding.h"

namespace fern {

// ---- Material

namespace {

// One reader for the whole process; while it is null, getTargetProgramState gives null for every
// node.
Material::TargetProgramStateReader s_targetProgramStateReader = nullptr;

}  // namespace

void Material::setTargetProgramStateReader(TargetProgramStateReader reader) {
    s_targetProgramStateReader = reader;
}

GLProgramState* Material::getTargetProgramState(const Node* target) {
    return target && s_targetProgramStateReader ? s_targetProgramStateReader(target) : nullptr;
}

Material* Material::create(Node* target) {
    return createWith(new (std::nothrow) Material(), [&](Material* material) {
        material->_target = target;
        return true;
    });
}

Material::~Material() {
    // Only the technique is released here, because the target was never retained.
    if (_currentTechnique) _currentTechnique->release();
}

void Material::setTechnique(Technique* technique) {
    assignRetained(_currentTechnique, technique);
}

// ---- Technique

Technique* Technique::create(Material* material) {
    if (!material) return nullptr;
    return createWith(new (std::nothrow) Technique(), [&](Technique* technique) {
        technique->setParent(material);
        return true;
    });
}

// ---- Pass

Pass* Pass::create(Technique* technique) {
    if (!technique) return nullptr;
    return createWith(new (std::nothrow) Pass(), [&](Pass* pass) {
        pass->setParent(technique);
        return true;
    });
}

Pass::~Pass() {
    if (_glProgramState) _glProgramState->release();
    if (_vertexAttribBinding) _vertexAttribBinding->release();
}

void Pass::setGLProgramState(GLProgramState* glProgramState) {
    assignRetained(_glProgramState, glProgramState);
}

void Pass::setVertexAttribBinding(VertexAttribBinding* binding) {
    assignRetained(_vertexAttribBinding, binding);
}

Node* Pass::getTarget() const {
    // The cast relies on create, which refuses a null technique and sets it as the parent.
    return static_cast<Technique*>(_parent)->getMaterial()->getTarget();
}

BufferDraw Pass::bind(const Mat4& modelView, bool bindAttributes) {
    BufferDraw buffers;
    if (bindAttributes && _vertexAttribBinding) buffers = _vertexAttribBinding->bind();
    // The pass's own state wins. Without one, the target and the installed reader must supply a
    // state, as it is used straight away.
    GLProgramState* state = _glProgramState ? _glProgramState : Material::getTargetProgramState(getTarget());
    state->applyGLProgram(modelView);
    // Uniforms come after the program because GL writes them to the program in use.
    state->applyUniforms();
    RenderState::bind(this);
    return buffers;
}

void Pass::unbind() {
    RenderState::StateBlock::restore(0);
    if (_vertexAttribBinding) _vertexAttribBinding->unbind();
}

}  // namespace fern
