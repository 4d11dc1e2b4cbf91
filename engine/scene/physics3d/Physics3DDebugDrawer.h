#pragma once

#include <GLES2/gl2.h>

#include <LinearMath/btIDebugDraw.h>

#include <cstdint>
#include <vector>

#include "base/Types.h"
#include "math/Mat4.h"
#include "math/Vec3.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLName.h"

namespace fern {

class GLProgram;
class Renderer;

// Gathers the lines that Bullet's debug drawing produces and draws them with one call.
class Physics3DDebugDrawer : public btIDebugDraw {
public:
    Physics3DDebugDrawer();
    ~Physics3DDebugDrawer() override;
    Physics3DDebugDrawer(const Physics3DDebugDrawer&) = delete;
    Physics3DDebugDrawer& operator=(const Physics3DDebugDrawer&) = delete;

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    // A short line from the point along the normal.
    void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance,
                          int lifeTime, const btVector3& color) override;
    void reportErrorWarning(const char* warningString) override;
    void draw3dText(const btVector3& location, const char* textString) override {}
    void setDebugMode(int debugMode) override { _debugMode = debugMode; }
    int getDebugMode() const override { return _debugMode; }

    void clear();
    void draw(Renderer* renderer);
    void drawImplementation(const Mat4& transform, uint32_t flags);

    // A position followed by a colour of four floats: 28 bytes.
    struct V3F_V4F {
        Vec3 vertex;
        float color[4];
    };

    int getVertexCount() const { return _bufferCount; }

private:
    // The vertex buffer, and the vertex array object when they are shareable, made on the first draw.
    void initGLObjects();
    void ensureCapacity(int count);

    // Under another context than their own, nothing is drawn from them.
    GLName _vao{GLName::Kind::VERTEX_ARRAY};
    GLName _vbo{GLName::Kind::ARRAY_BUFFER};
    int _bufferCapacity = 0;
    int _bufferCount = 0;
    std::vector<V3F_V4F> _buffer;  // _bufferCapacity vertices, the first _bufferCount in use
    BlendFunc _blendFunc = BlendFunc::BLEND_STRAIGHT;
    CustomCommand _customCommand;
    GLProgram* _program = nullptr;  // retained
    bool _dirty = true;
    int _debugMode = DBG_DrawWireframe;
};

}  // namespace fern
