#pragma once

#include <cstdint>

#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "renderer/Viewport.h"
#include "scene/Node.h"

namespace fern {

class CameraBackgroundBrush;
class Scene;

namespace experimental {
class FrameBuffer;
}

enum class CameraFlag : uint16_t {
    DEFAULT = 1,
    USER1 = 1 << 1,
    USER2 = 1 << 2,
    USER3 = 1 << 3,
    USER4 = 1 << 4,
    USER5 = 1 << 5,
    USER6 = 1 << 6,
    USER7 = 1 << 7,
    USER8 = 1 << 8,
};

// A node holding a view and a projection. A scene renders its tree once per visible camera: the camera
// binds its frame buffer and viewport, clears depth with its background brush, and nodes whose camera
// mask shares a bit with its flag draw. It also converts between world and window coordinates (window
// origin at the bottom left).
class Camera : public Node {
public:
    // Set up for the director's projection, depth 0.
    static Camera* create();
    // The default camera of the running scene; null when no scene runs.
    static Camera* getDefaultCamera();

    ~Camera() override;

    // Projection and placement for the director's current projection and window size; a custom
    // projection changes nothing.
    bool initDefault();
    // Turns the camera to look from where it is at `target`.
    virtual void lookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

    const Mat4& getProjectionMatrix() const { return _projection; }
    // The inverse of the node-to-world transform, worked out again only when that changes.
    const Mat4& getViewMatrix() const;
    const Mat4& getViewProjectionMatrix() const;
    // Whether the camera moved in this frame's visit.
    bool isViewProjectionUpdated() const { return _viewProjectionUpdated; }

    // World to window coordinates over the director's window size.
    Vec2 project(const Vec3& src) const;
    // Window coordinates and a depth from 0 to 1 back to world coordinates.
    Vec3 unproject(const Vec3& src) const;
    void unproject(const Size& viewport, const Vec3* src, Vec3* dst) const;
    // How far in front of the camera the origin of `transform` lies.
    float getDepthInView(const Mat4& transform) const;

    CameraFlag getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(CameraFlag flag) { _cameraFlag = flag; }
    int8_t getDepth() const { return _depth; }
    // A new depth re-sorts the scene's cameras.
    void setDepth(int8_t depth);
    // Cameras of frame buffers first (by buffer id), then on-screen cameras by depth.
    int getRenderOrder() const;

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    // Moves the camera from its scene's camera list to the new scene's.
    void setScene(Scene* scene);

    // Binds the frame buffer, then sets the viewport.
    void apply();
    void applyFrameBufferObject();
    void applyViewport();
    void clearBackground();

    // Retained; null draws on screen. A new buffer re-sorts the scene's cameras.
    void setFrameBufferObject(experimental::FrameBuffer* fbo);
    experimental::FrameBuffer* getFrameBufferObject() const { return _fbo; }
    // Fractions of the frame buffer; used only with one.
    void setViewport(const experimental::Viewport& viewport) { _viewport = viewport; }
    // Retained; null clears nothing.
    void setBackgroundBrush(CameraBackgroundBrush* brush);
    CameraBackgroundBrush* getBackgroundBrush() const { return _clearBrush; }

    // Holds the visiting camera. Setting it starts that camera's pass for the renderer too: the renderer
    // is handed the camera's matrices and, for the running scene's default camera, the rectangle it culls
    // against, once for the whole pass. Null ends the pass.
    class VisitingCamera {
    public:
        constexpr VisitingCamera() = default;
        VisitingCamera(const VisitingCamera&) = delete;
        VisitingCamera& operator=(const VisitingCamera&) = delete;

        VisitingCamera& operator=(Camera* camera);
        operator Camera*() const { return _camera; }
        Camera* operator->() const { return _camera; }

    private:
        Camera* _camera = nullptr;
    };

    // The camera whose pass is running, or through which the event dispatcher offers touches; null
    // otherwise.
    static VisitingCamera _visitingCamera;
    // Pixels of the default frame buffer, written by the GL view whenever its viewport changes.
    static experimental::Viewport _defaultViewport;

protected:
    Camera();

    Scene* _scene = nullptr;  // not retained
    Mat4 _projection;
    mutable Mat4 _view;
    mutable Mat4 _viewInv;
    mutable Mat4 _viewProjection;
    mutable bool _viewProjectionDirty = true;
    bool _viewProjectionUpdated = false;
    CameraFlag _cameraFlag = CameraFlag::DEFAULT;
    int8_t _depth = -1;
    CameraBackgroundBrush* _clearBrush = nullptr;
    experimental::Viewport _viewport;
    experimental::FrameBuffer* _fbo = nullptr;
};

// Whether the screen point `pt` hits `rect` of the plane z = 0 of a node whose world-to-local transform is
// `worldToLocal`, seen through `camera`; the hit point goes to `hitPoint` when given.
bool isScreenPointInRect(const Vec2& pt, const Camera* camera, const Mat4& worldToLocal, const Rect& rect,
                         Vec3* hitPoint);

}  // namespace fern
