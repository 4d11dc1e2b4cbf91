/*
 * Turns a camera node's transform and projection into cached view matrices, and maps points
 * between screen and world with them. Making a camera the visiting one hands the renderer a
 * snapshot of those matrices. Entering and leaving the tree keeps the scene's camera list in step,
 * and changes of depth or framebuffer mark its order dirty. For drawing, apply binds the target
 * and sets the viewport, while clearBackground leaves clearing to the brush.
 */
#include "scene/Camera.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/Director.h"
#include "math/Quaternion.h"
#include "math/Vec4.h"
#include "renderer/CameraView.h"
#include "renderer/FrameBuffer.h"
#include "renderer/Renderer.h"
#include "scene/CameraBackgroundBrush.h"
#include "scene/Scene.h"

namespace fern {

Camera::VisitingCamera Camera::_visitingCamera;
experimental::Viewport Camera::_defaultViewport;

Camera::Camera() {
    _clearBrush = CameraBackgroundBrush::createDepthBrush(1);
    if (_clearBrush) _clearBrush->retain();
}

Camera* Camera::create() {
    return createWith(new (std::nothrow) Camera(), [](Camera* camera) {
        camera->initDefault();
        camera->setDepth(0);
        return true;
    });
}

Camera::VisitingCamera& Camera::VisitingCamera::operator=(Camera* camera) {
    // Nothing was handed over while no camera visited.
    if (!camera && !_camera) return *this;
    // Stored before the renderer is looked up, so the visiting camera is right even when there is
    // no renderer to inform.
    _camera = camera;
    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    if (!renderer) return *this;
    if (!camera) {
        renderer->clearCameraView();
        return *this;
    }
    // These are copies: a camera that moves later reaches the renderer only with the next
    // assignment.
    CameraView view;
    view.visiting = true;
    // Only the running scene's default camera asks for culling.
    view.culls = camera == getDefaultCamera();
    view.view = camera->getViewMatrix();
    view.viewProjection = camera->getViewProjectionMatrix();
    view.visibleRect = Rect(director->getVisibleOrigin(), director->getVisibleSize());
    view.windowSize = director->getWinSize();
    renderer->setCameraView(view);
    return *this;
}

Camera* Camera::getDefaultCamera() {
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? scene->getDefaultCamera() : nullptr;
}

Camera::~Camera() {
    if (_clearBrush) _clearBrush->release();
    if (_fbo) _fbo->release();
}

bool Camera::initDefault() {
    Director* director = Director::getInstance();
    const Size& size = director->getWinSize();
    switch (director->getProjection()) {
        case Director::Projection::_3D: {
            // The eye sits over the window's centre, looking straight at the z = 0 plane. For an
            // 800 by 600 window that is (400, 300, zEye), with the far plane 300 beyond z = 0.
            const float zEye = director->getZEye();
            Mat4::createPerspective(60, size.width / size.height, 10, zEye + size.height / 2.0f,
                                    &_projection);
            // getViewMatrix notices only a changed transform, so a new projection has to mark the
            // product dirty itself.
            _viewProjectionDirty = true;
            setPosition3D(Vec3(size.width / 2, size.height / 2, zEye));
            lookAt(Vec3(size.width / 2, size.height / 2, 0), Vec3(0, 1, 0));
            break;
        }
        case Director::Projection::_2D:
            // World x and y match window coordinates here, so the camera stays at the origin
            // without rotation.
            Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1024, 1024, &_projection);
            _viewProjectionDirty = true;
            setPosition3D(Vec3(0, 0, 0));
            setRotation3D(Vec3(0, 0, 0));
            break;
        case Director::Projection::CUSTOM:
            break;
    }
    return true;
}

// Builds the camera's axes from its current position, which must therefore be set first. The z
// axis points from the target back to the camera, since the camera looks along its negative z. The
// target must differ from the position, and up must not be parallel to the line of sight, or the
// cross product has no direction.
void Camera::lookAt(const Vec3& target, const Vec3& up) {
    Vec3 upAxis = up;
    upAxis.normalize();
    Vec3 zAxis = getPosition3D() - target;
    zAxis.normalize();
    Vec3 xAxis;
    Vec3::cross(upAxis, zAxis, &xAxis);
    xAxis.normalize();
    Vec3 yAxis;
    Vec3::cross(zAxis, xAxis, &yAxis);
    yAxis.normalize();

    Mat4 rotation;
    // Mat4 is column-major, so each axis fills one column of the rotation.
    rotation.m[0] = xAxis.x;
    rotation.m[1] = xAxis.y;
    rotation.m[2] = xAxis.z;
    rotation.m[4] = yAxis.x;
    rotation.m[5] = yAxis.y;
    rotation.m[6] = yAxis.z;
    rotation.m[8] = zAxis.x;
    rotation.m[9] = zAxis.y;
    rotation.m[10] = zAxis.z;

    Quaternion quaternion;
    Quaternion::createFromRotationMatrix(rotation, &quaternion);
    quaternion.normalize();
    setRotationQuat(quaternion);
}

const Mat4& Camera::getViewMatrix() const {
    // The view is the inverse of the camera's world transform. Comparing the bytes with the last
    // transform saves the inversion while nothing moved, and a difference also marks the view
    // projection dirty.
    const Mat4 viewInv = getNodeToWorldTransform();
    if (std::memcmp(viewInv.m, _viewInv.m, sizeof(viewInv.m)) != 0) {
        _viewProjectionDirty = true;
        _viewInv = viewInv;
        _view = viewInv.getInversed();
    }
    return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const {
    // Has to run before the flag is tested, because it is what raises the flag after the camera
    // moved.
    getViewMatrix();
    if (_viewProjectionDirty) {
        _viewProjectionDirty = false;
        Mat4::multiply(_projection, _view, &_viewProjection);
    }
    return _viewProjection;
}

Vec2 Camera::project(const Vec3& src) const {
    return CameraView::project(getViewProjectionMatrix(), Director::getInstance()->getWinSize(), src);
}

Vec3 Camera::unproject(const Vec3& src) const {
    Vec3 dst;
    unproject(Director::getInstance()->getWinSize(), &src, &dst);
    return dst;
}

void Camera::unproject(const Size& viewport, const Vec3* src, Vec3* dst) const {
    // Maps window coordinates, and depth from 0 to 1, to the range -1 to 1: in an 800 by 600
    // window (400, 300, 0.5) becomes (0, 0, 0). The division by w afterwards undoes the
    // perspective and is left out when w is 0.
    Vec4 screen(src->x / viewport.width * 2 - 1, src->y / viewport.height * 2 - 1, src->z * 2 - 1, 1);
    getViewProjectionMatrix().getInversed().transformVector(&screen);
    if (screen.w != 0) {
        screen.x /= screen.w;
        screen.y /= screen.w;
        screen.z /= screen.w;
    }
    dst->set(screen.x, screen.y, screen.z);
}

float Camera::getDepthInView(const Mat4& transform) const {
    return CameraView::depthInView(getNodeToWorldTransform().getInversed(), transform);
}

void Camera::setDepth(int8_t depth) {
    if (_depth == depth) return;
    _depth = depth;
    if (_scene) _scene->setCameraOrderDirty();
}

int Camera::getRenderOrder() const {
    // Depth spans 256 values, so cameras are grouped by framebuffer first and by depth within it.
    // Framebuffer 2 at depth 3 gives 515; without a framebuffer the base is 0x7F00, or 127 * 256,
    // and depth 3 gives 32515.
    return (_fbo ? _fbo->getFID() * 256 : 0x7F00) + _depth;
}

void Camera::onEnter() {
    // A scene assigned earlier through setScene is kept.
    if (!_scene) {
        if (Scene* scene = getScene()) setScene(scene);
    }
    Node::onEnter();
}

void Camera::onExit() {
    // Takes the camera off the scene's list, so the scene holds no pointer to a camera that left.
    setScene(nullptr);
    Node::onExit();
}

void Camera::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Taken before the node's own visit, so it tells whether the transform had changed when this
    // visit began.
    _viewProjectionUpdated = _transformUpdated;
    Node::visit(renderer, parentTransform, parentFlags);
}

void Camera::setScene(Scene* scene) {
    if (_scene == scene) return;
    if (_scene) {
        std::vector<Camera*>& cameras = _scene->_cameras;
        auto it = std::find(cameras.begin(), cameras.end(), this);
        if (it != cameras.end()) cameras.erase(it);
        _scene = nullptr;
    }
    if (scene) {
        _scene = scene;
        std::vector<Camera*>& cameras = scene->_cameras;
        // The search keeps a camera from being listed twice. Only adding marks the order dirty, as
        // removal leaves the others in sequence.
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
            cameras.push_back(this);
            scene->setCameraOrderDirty();
        }
    }
}

void Camera::apply() {
    applyFrameBufferObject();
    applyViewport();
}

void Camera::applyFrameBufferObject() {
    if (_fbo) {
        _fbo->applyFBO();
    } else {
        experimental::FrameBuffer::applyDefaultFBO();
    }
}

void Camera::applyViewport() {
    if (_fbo) {
        // With a framebuffer the viewport is a fraction of its size: a left of 0.5 on a width of
        // 512 starts at pixel 256. Without one the shared default viewport is used as it is, and
        // the camera's own is ignored.
        const auto width = static_cast<float>(_fbo->getWidth());
        const auto height = static_cast<float>(_fbo->getHeight());
        glViewport(
            static_cast<GLint>(_viewport._left * width), static_cast<GLint>(_viewport._bottom * height),
            static_cast<GLsizei>(_viewport._width * width), static_cast<GLsizei>(_viewport._height * height));
    } else {
        glViewport(static_cast<GLint>(_defaultViewport._left), static_cast<GLint>(_defaultViewport._bottom),
                   static_cast<GLsizei>(_defaultViewport._width),
                   static_cast<GLsizei>(_defaultViewport._height));
    }
}

void Camera::clearBackground() {
    if (_clearBrush) _clearBrush->drawBackground(this);
}

void Camera::setFrameBufferObject(experimental::FrameBuffer* fbo) {
    if (fbo == _fbo) return;
    assignRetained(_fbo, fbo);
    // The render order is derived from the framebuffer's ID, so the scene has to sort again.
    if (_scene) _scene->setCameraOrderDirty();
}

void Camera::setBackgroundBrush(CameraBackgroundBrush* brush) {
    assignRetained(_clearBrush, brush);
}

bool isScreenPointInRect(const Vec2& pt, const Camera* camera, const Mat4& worldToLocal, const Rect& rect,
                         Vec3* hitPoint) {
    if (!camera || rect.size.width <= 0 || rect.size.height <= 0) return false;

    // Two depths under the same screen point fix a line, which is then moved into the rectangle's
    // local space.
    Vec3 nearPoint = camera->unproject(Vec3(pt.x, pt.y, -1));
    Vec3 farPoint = camera->unproject(Vec3(pt.x, pt.y, 1));
    worldToLocal.transformVector(nearPoint.x, nearPoint.y, nearPoint.z, 1, &nearPoint);
    worldToLocal.transformVector(farPoint.x, farPoint.y, farPoint.z, 1, &farPoint);

    const Vec3 direction = farPoint - nearPoint;
    const Vec3 a(rect.origin.x, rect.origin.y, 0);
    const Vec3 b = Vec3(rect.origin.x + rect.size.width, rect.origin.y, 0) - a;
    const Vec3 c = Vec3(rect.origin.x, rect.origin.y + rect.size.height, 0) - a;
    Vec3 normal;
    // The normal of the rectangle's plane; a line at right angles to it runs parallel to the plane
    // and counts as a miss.
    Vec3::cross(b, c, &normal);
    const float along = normal.dot(direction);
    if (along == 0) return false;

    // For a 100 by 50 rectangle at the origin the normal is (0, 0, 5000). A line from (20, 10, 10)
    // to (20, 10, -10) gives t = -50000 / -100000 = 0.5 and hits (20, 10, 0), which is inside.
    const float t = (normal.dot(a) - normal.dot(nearPoint)) / along;
    const Vec3 hit = nearPoint + direction * t;
    // Written in local coordinates even when the hit lies outside the rectangle, but left
    // untouched by the early returns.
    if (hitPoint) *hitPoint = hit;
    return rect.containsPoint(Vec2(hit.x, hit.y));
}

}  // namespace fern
