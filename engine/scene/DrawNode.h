#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "base/Types.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLName.h"
#include "scene/Node.h"

namespace fern {

// Geometry given at run time: filled polygons with an optional border, and points and lines, each kind in
// its own growable vertex array and GL buffer. A buffer is uploaded, whole, only after its array changed;
// each non-empty kind costs one custom command and one draw call per frame.
class DrawNode : public Node {
public:
    static DrawNode* create();
    ~DrawNode() override;

    bool init() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;

    // Make room for `count` more vertices of each kind. False (logged, nothing changed) when the room
    // cannot be had.
    bool ensureCapacity(int count);
    bool ensureCapacityGLPoint(int count);
    bool ensureCapacityGLLine(int count);

    // A fan filling the polygon and, when the border is visible and wide, a band of `borderWidth` either
    // side of its outline. Fewer than three vertices draw nothing.
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    // Forgets every primitive; capacities and GL objects stay.
    void clear();

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

protected:
    DrawNode();

    // The vertices of one primitive kind, with its GL objects and its render command. The GL objects are
    // made anew, with the vertices, when the context they were made in is no longer current.
    struct Batch {
        GLName vao{GLName::Kind::VERTEX_ARRAY};
        GLName vbo{GLName::Kind::ARRAY_BUFFER};
        int32_t capacity = 0;
        int32_t count = 0;
        V2F_C4B_T2F* buffer = nullptr;  // owned, from the C allocator
        CustomCommand command;
        bool dirty = false;
    };

    // Run by the renderer with what `draw` was given.
    void onDraw(const Mat4& transform, uint32_t flags);
    void onDrawGLPoint(const Mat4& transform, uint32_t flags);
    void onDrawGLLine(const Mat4& transform, uint32_t flags);

    static bool ensureCapacity(Batch& batch, int count);
    static void setupBuffer(Batch& batch, bool withVAO);
    // Uploads when dirty, binds, draws `mode`, unbinds and counts the draw.
    void drawBatch(Batch& batch, GLenum mode);

    Batch _triangles;
    Batch _points;
    Batch _lines;
    BlendFunc _blendFunc = BlendFunc::BLEND_PREMULTIPLIED;
    int32_t _lineWidth = 2;
    // The transform and flags of the queued commands, kept so their functions are set only once.
    Mat4 _drawTransform;
    uint32_t _drawFlags = 0;
};

// The old immediate drawing helpers; only their teardown remains.
namespace DrawPrimitives {
// Releases the shared program, when there is one, and marks the helpers uninitialised.
void free();
}  // namespace DrawPrimitives

}  // namespace fern
