#pragma once

#include <vector>

#include "base/Ref.h"
#include "base/Vector.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "scene/Scene.h"

namespace fern {

class EventDispatcher;
class Renderer;

enum class MatrixStackType {
    MODELVIEW = 0,
    PROJECTION = 1,
    TEXTURE = 2,
};

// The part of the director that nodes and events use: its three matrix stacks, its renderer, its event
// dispatcher and the running scene. The frame loop and the other services join it later.
class Director : public Ref {
public:
    static Director* getInstance();

    Renderer* getRenderer() const { return _renderer; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Scene* getRunningScene() const { return _runningScene; }

    void pushMatrix(MatrixStackType type);
    void popMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& matrix);
    const Mat4& getMatrix(MatrixStackType type) const;

    // The scene becomes the running scene at the next scene switch.
    void runWithScene(Scene* scene);
    // The scene switch: the old running scene exits, the pending one enters.
    void setNextScene();

    // View coordinates (origin top left, y down) to GL coordinates. The identity until the GL view and
    // its projection are attached.
    Vec2 convertToGL(const Vec2& point) const { return point; }

private:
    Director();
    bool init();

    std::vector<Mat4>& stack(MatrixStackType type);
    const std::vector<Mat4>& stack(MatrixStackType type) const;

    std::vector<Mat4> _modelViewMatrixStack;
    std::vector<Mat4> _projectionMatrixStack;
    std::vector<Mat4> _textureMatrixStack;
    Renderer* _renderer = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    bool _sendCleanupToScene = false;
    Vector<Scene*> _scenesStack;
};

}  // namespace fern
