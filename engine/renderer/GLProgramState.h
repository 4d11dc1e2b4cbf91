#pragma once

#include "base/Ref.h"

namespace fern {

class GLProgram;
class Node;

// A program with the values of its uniforms and attributes, bound to the node that draws with it.
// Uniform and attribute values arrive with the shader work.
class GLProgramState : public Ref {
public:
    // The one state shared by every node that draws with the program; null without a program.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* glProgram);

    ~GLProgramState() override;

    bool init(GLProgram* glProgram);
    GLProgram* getGLProgram() const { return _glProgram; }
    void setNodeBinding(Node* node) { _nodeBinding = node; }
    Node* getNodeBinding() const { return _nodeBinding; }

private:
    GLProgram* _glProgram = nullptr;  // retained
    Node* _nodeBinding = nullptr;     // not retained
};

}  // namespace fern
