#pragma once

#include <GLES2/gl2.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "renderer/BufferDraw.h"
#include "renderer/GLName.h"
#include "renderer/GLProgramState.h"
#include "renderer/VertexData.h"

namespace fern {

class IndexBuffer;
class VertexBuffer;

// How a mesh's vertex and index buffers feed a program state's attributes. With vertex array objects the
// set-up is recorded once in one; without, it is repeated at every bind.
class VertexAttribBinding : public Ref {
public:
    // The binding of these buffers and stream layout to `state`: an existing live one when there is one,
    // else a new autoreleased one. Null without buffers or a state.
    static VertexAttribBinding* create(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer,
                                       const std::vector<VertexStreamAttribute>& streams,
                                       GLProgramState* state);

    ~VertexAttribBinding() override;

    // Through the array object while it is of the current context; otherwise the buffers and attributes
    // are set up directly. A draw of them is made through what it returns.
    BufferDraw bind();
    void unbind();

    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }
    GLuint getVAOName() const { return _handle.get(); }

    // Attribute names by semantic: the fixed locations, then blend weight and blend index.
    static const char* const ATTRIBUTE_NAMES[9];

private:
    VertexAttribBinding() = default;

    bool init(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer,
              const std::vector<VertexStreamAttribute>& streams, GLProgramState* state);

    GLName _handle{GLName::Kind::VERTEX_ARRAY};
    VertexBuffer* _vertexBuffer = nullptr;      // retained
    IndexBuffer* _indexBuffer = nullptr;        // retained
    GLProgramState* _glProgramState = nullptr;  // retained
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    uint32_t _vertexAttribsFlags = 0;

    // Every binding alive, so equal requests share one.
    static std::vector<VertexAttribBinding*> s_liveBindings;
};

}  // namespace fern
