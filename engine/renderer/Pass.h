#pragma once

#include "base/Vector.h"
#include "math/Mat4.h"
#include "renderer/BufferDraw.h"
#include "renderer/RenderState.h"

namespace fern {

class GLProgramState;
class Node;
class VertexAttribBinding;

class Pass;
class Technique;

// A mesh material: the node it draws and the technique whose passes draw it.
class Material : public RenderState {
public:
    // Autoreleased, for `target` (not retained); null when allocation fails.
    static Material* create(Node* target);
    ~Material() override;

    Node* getTarget() const { return _target; }
    Technique* getTechnique() const { return _currentTechnique; }

    // How a pass reads its target node's program state. The renderer knows nodes by name only; the scene
    // graph installs the reader when the program starts.
    using TargetProgramStateReader = GLProgramState* (*)(const Node* target);
    static void setTargetProgramStateReader(TargetProgramStateReader reader);
    static GLProgramState* getTargetProgramState(const Node* target);
    // Retained; may be null.
    void setTechnique(Technique* technique);

private:
    Material() = default;

    Node* _target = nullptr;
    Technique* _currentTechnique = nullptr;
};

// One draw of a mesh: a program state (or the target node's), an optional attribute binding, and render
// state on top of its technique's and material's.
class Pass : public RenderState {
public:
    // Autoreleased, belonging to `technique`; null without one.
    static Pass* create(Technique* technique);
    ~Pass() override;

    // Its own state; null when the target node's serves.
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    // Retained; may be null.
    void setGLProgramState(GLProgramState* glProgramState);
    void setVertexAttribBinding(VertexAttribBinding* binding);
    VertexAttribBinding* getVertexAttribBinding() const { return _vertexAttribBinding; }
    Node* getTarget() const;

    // The pass's draw is made through what it returns: the buffers its attribute binding bound, none
    // without one or when the attributes are left alone.
    BufferDraw bind(const Mat4& modelView, bool bindAttributes = true);
    void unbind();

private:
    Pass() = default;

    GLProgramState* _glProgramState = nullptr;
    VertexAttribBinding* _vertexAttribBinding = nullptr;
};

// One way of drawing a material: its passes, drawn in order.
class Technique : public RenderState {
public:
    // Autoreleased, belonging to `material`; null without one.
    static Technique* create(Material* material);

    Material* getMaterial() const { return static_cast<Material*>(_parent); }
    const Vector<Pass*>& getPasses() const { return _passes; }
    void addPass(Pass* pass) { _passes.pushBack(pass); }

private:
    Technique() = default;

    Vector<Pass*> _passes;
};

}  // namespace fern
