#pragma once

#include "math/Geometry.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace fern {

// The camera whose pass is running, as the renderer sees it: plain data that the scene graph hands over
// once when the pass starts, so that culling and depth sorting read no scene and work nothing out again
// per node.
struct CameraView {
    // A camera is visiting; without one nothing culls and 3D commands keep their depth.
    bool visiting = false;
    // Only the running scene's default camera culls.
    bool culls = false;
    // The inverse of the camera's node-to-world transform.
    Mat4 view;
    Mat4 viewProjection;
    // The director's visible rectangle, which culling tests against.
    Rect visibleRect;
    // The director's window size, which window coordinates span.
    Size windowSize;

    // A world point in window coordinates (origin at the bottom left).
    static Vec2 project(const Mat4& viewProjection, const Size& windowSize, const Vec3& point) {
        Vec4 clip;
        viewProjection.transformVector(Vec4(point.x, point.y, point.z, 1), &clip);
        return Vec2((clip.x / clip.w + 1) * 0.5f * windowSize.width,
                    (clip.y / clip.w + 1) * 0.5f * windowSize.height);
    }

    // How far in front of a camera with this view the origin of `transform` lies.
    static float depthInView(const Mat4& view, const Mat4& transform) {
        return -(view.m[2] * transform.m[12] + view.m[6] * transform.m[13] + view.m[10] * transform.m[14] +
                 view.m[14]);
    }
};

}  // namespace fern
