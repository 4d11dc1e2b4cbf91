#pragma once

#include <GLES2/gl2.h>

#include <DebugDraw.h>

#include <cstdint>
#include <vector>

#include "math/Mat4.h"
#include "math/Vec3.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLName.h"
#include "renderer/RenderState.h"

namespace fern {

class GLProgram;
class Renderer;

// The drawer through which the navigation library's debug routines hand over their points, lines and
// triangles. It keeps them as ranges of one vertex list and draws each range with one call.
class NavMeshDebugDraw : public duDebugDraw {
public:
    NavMeshDebugDraw();
    ~NavMeshDebugDraw() override;
    NavMeshDebugDraw(const NavMeshDebugDraw&) = delete;
    NavMeshDebugDraw& operator=(const NavMeshDebugDraw&) = delete;

    // The depth-write value of primitives begun afterwards.
    void depthMask(bool state) override;
    // Textured drawing is not offered; the switch is ignored.
    void texture(bool state) override {}
    // Opens a primitive; ignored while one is open, so its vertices join the open one.
    void begin(duDebugDrawPrimitives prim, float size = 1.0f) override;
    // Dropped while no primitive is open.
    void vertex(const float x, const float y, const float z, unsigned int color) override;
    void vertex(const float* pos, unsigned int color) override;
    void vertex(const float* pos, unsigned int color, const float* uv) override;
    void vertex(const float x, const float y, const float z, unsigned int color, const float u,
                const float v) override;
    void end() override;

    void clear();
    void draw(Renderer* renderer);
    void drawImplement(const Mat4& transform, uint32_t flags);

    // A position followed by a colour of four floats: 28 bytes.
    struct V3F_C4F {
        Vec3 position;
        float color[4];
    };
    struct Primitive {
        GLenum type = GL_POINTS;
        bool depthMask = true;
        uint16_t start = 0;  // first vertex
        uint16_t end = 0;    // one past the last vertex
        float size = 1;      // line width
    };

    const std::vector<V3F_C4F>& getVertices() const { return _vertices; }
    const std::vector<Primitive>& getPrimitives() const { return _primitives; }
    bool isPrimitiveOpen() const { return _primitiveOpen; }

private:
    // The program, the state block and the vertex buffer, made on the first draw.
    void initGLObjects();

    std::vector<V3F_C4F> _vertices;
    std::vector<Primitive> _primitives;
    Primitive _currentPrimitive;
    bool _primitiveOpen = false;
    GLProgram* _program = nullptr;                   // retained
    RenderState::StateBlock* _stateBlock = nullptr;  // retained
    bool _currentDepthMask = true;
    // Under another context than its own, nothing is drawn from it.
    GLName _vbo{GLName::Kind::ARRAY_BUFFER};
    bool _dirtyBuffer = true;
    CustomCommand _customCmd;
};

}  // namespace fern
