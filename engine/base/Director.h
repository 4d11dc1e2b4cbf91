#pragma once

#include <vector>

#include "base/Ref.h"
#include "base/Vector.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "scene/Scene.h"

namespace fern {

class EventDispatcher;
class GLView;
class Renderer;

enum class MatrixStackType {
    MODELVIEW = 0,
    PROJECTION = 1,
    TEXTURE = 2,
};

// The part of the director that nodes, events and the GL view use: its three matrix stacks, its renderer,
// its event dispatcher, the running scene and the GL view. The frame loop and the other services join it
// later.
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

    GLView* getOpenGLView() const { return _openGLView; }
    // Retains the view, gathers the GPU's facts and enables event dispatching; null detaches the view.
    void setOpenGLView(GLView* openGLView);
    // Re-applies the viewport of the window size.
    void setGLDefaultValues();
    // One frame: presents it through the GL view.
    void drawScene();
    const Size& getWinSize() const { return _winSizeInPoints; }

    // View coordinates (origin top left, y down) to GL coordinates. The identity until the GL view and
    // its projection are attached.
    Vec2 convertToGL(const Vec2& point) const { return point; }

private:
    // Takes the design size as the window size whenever the design resolution changes.
    friend class GLView;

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
    GLView* _openGLView = nullptr;
    Size _winSizeInPoints;
    bool _isStatusLabelUpdated = true;
};

}  // namespace fern
