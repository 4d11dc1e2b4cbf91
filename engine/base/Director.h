#pragma once

#include <sys/time.h>

#include <cstdint>
#include <vector>

#include "base/Ref.h"
#include "base/Vector.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "math/Vec2.h"

namespace fern {

class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

namespace experimental {
class FrameBuffer;
}

enum class MatrixStackType {
    MODELVIEW = 0,
    PROJECTION = 1,
    TEXTURE = 2,
};

// The one director: owns the frame loop and the services every frame steps (scheduler, action manager,
// event dispatcher, renderer), the GL view's window metrics and projection, and the matrix stacks that
// node visits use.
class Director : public Ref {
public:
    enum class Projection {
        _2D = 0,
        _3D = 1,
        CUSTOM = 2,
    };

    static constexpr const char* EVENT_PROJECTION_CHANGED = "director_projection_changed";
    static constexpr const char* EVENT_AFTER_DRAW = "director_after_draw";
    static constexpr const char* EVENT_AFTER_VISIT = "director_after_visit";
    static constexpr const char* EVENT_BEFORE_UPDATE = "director_before_update";
    static constexpr const char* EVENT_AFTER_UPDATE = "director_after_update";

    // Made on first use; the singleton is set before init runs, so whatever init creates finds it.
    static Director* getInstance();
    // Each director has a number of its own, never given again: what outlives a director (a node kept
    // past its end) tells by it whether the running director is the one it knew. 0 while none runs;
    // asking makes none.
    static uint64_t getRunningSerial() { return s_runningSerial; }
    uint64_t getSerial() const { return _serial; }

    ~Director() override;

    virtual bool init();
    // Seconds between frames.
    virtual void setAnimationInterval(float interval) = 0;
    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;
    // One display-link tick.
    virtual void mainLoop() = 0;

    // One frame: timing, the scheduler step, drawing and the swap.
    void drawScene();

    // Stops the scheduler and draws at 4 frames per second until resume.
    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    // The director is purged at the start of the next main-loop pass.
    void end();
    // Empties the director: scenes, listeners, scheduled work, statistics labels, and the process-wide
    // caches and singletons, in a fixed order. The scheduler, action manager, dispatcher, renderer,
    // console and GL view stay.
    void reset();

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Renderer* getRenderer() const { return _renderer; }
    // Null when it could not be made.
    Console* getConsole() const { return _console; }
    float getDeltaTime() const { return _deltaTime; }
    unsigned int getTotalFrames() const { return _totalFrames; }
    float getAnimationInterval() const { return _animationInterval; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }
    bool isDisplayStats() const { return _displayStats; }
    // The frame-rate, draw-call and vertex lines in the lower left corner; built at the next frame
    // after a change of the window metrics.
    void showStats();
    void createStatsLabel();
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    void setNextDeltaTimeZero(bool nextDeltaTimeZero) { _nextDeltaTimeZero = nextDeltaTimeZero; }

    Scene* getRunningScene() const { return _runningScene; }
    // The scene becomes the running scene at the next scene switch; the animation starts.
    void runWithScene(Scene* scene);
    // The scene takes the place of the top of the scene stack and runs from the next frame on; the
    // outgoing scene is cleaned up at the switch. A scene still waiting for its switch is dropped.
    void replaceScene(Scene* scene);
    // Whether the next scene switch cleans the outgoing scene up.
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }
    // The scene switch: the old running scene exits, the pending one enters. A transition on either side
    // takes over those notifications for its two scenes.
    void setNextScene();
    // Visited after the running scene every frame; retained.
    Node* getNotificationNode() const { return _notificationNode; }
    void setNotificationNode(Node* node);

    GLView* getOpenGLView() const { return _openGLView; }
    // Retains the view, takes its design size as the window size and applies the projection.
    // Null releases the current view; nothing is drawn until a new one is attached.
    void setOpenGLView(GLView* openGLView);
    void setGLDefaultValues();
    experimental::FrameBuffer* getDefaultFBO() const { return _defaultFBO; }

    TextureCache* getTextureCache() const { return _textureCache; }
    // A new, empty cache.
    void initTextureCache();
    // Ends the cache's loader thread and releases it.
    void destroyTextureCache();

    // Projection and window metrics.
    Projection getProjection() const { return _projection; }
    void setProjection(Projection projection);
    // Distance of the 3D projection's eye from the canvas.
    float getZEye() const;
    void setViewport();
    const Size& getWinSize() const { return _winSizeInPoints; }
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getContentScaleFactor() const { return _contentScaleFactor; }
    // A new factor has the statistics labels rebuilt.
    void setContentScaleFactor(float scaleFactor);
    // A point in view coordinates (origin top left, y down, design units) to world coordinates, through
    // the current projection and model-view matrices.
    Vec2 convertToGL(const Vec2& point) const;

    // Matrix stacks. An unknown type reads the model-view stack and changes nothing.
    // Push, pop and load run twice for every visited node, so they are inline.
    void pushMatrix(MatrixStackType type) {
        if (std::vector<Mat4>* stack = stackFor(type)) stack->push_back(stack->back());
    }
    void popMatrix(MatrixStackType type) {
        if (std::vector<Mat4>* stack = stackFor(type)) stack->pop_back();
    }
    void loadIdentityMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& matrix) {
        if (std::vector<Mat4>* stack = stackFor(type)) stack->back() = matrix;
    }
    void multiplyMatrix(MatrixStackType type, const Mat4& matrix);
    const Mat4& getMatrix(MatrixStackType type) const;
    // Each stack holds one identity matrix afterwards.
    void initMatrixStack();
    void resetMatrixStack();

protected:
    // The GL view takes its design size as the window size whenever the design resolution changes.
    friend class GLView;

    Director();

    void setDefaultValues();
    void calculateDeltaTime();
    void calculateSecondsPerFrame();
    void purgeDirector();
    // A reset that leaves the director usable again; it stays stopped until the animation starts.
    void restartDirector();

    bool _purgeDirectorInNextLoop = false;
    bool _restartDirectorInNextLoop = false;

    std::vector<Mat4> _modelViewMatrixStack;
    std::vector<Mat4> _projectionMatrixStack;
    std::vector<Mat4> _textureMatrixStack;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;

    EventDispatcher* _eventDispatcher = nullptr;
    EventCustom* _eventProjectionChanged = nullptr;
    EventCustom* _eventAfterDraw = nullptr;
    EventCustom* _eventAfterVisit = nullptr;
    EventCustom* _eventBeforeUpdate = nullptr;
    EventCustom* _eventAfterUpdate = nullptr;

    float _deltaTime = 0.0f;

    GLView* _openGLView = nullptr;
    TextureCache* _textureCache = nullptr;

    float _animationInterval = 0.0f;
    float _oldAnimationInterval = 0.0f;

    bool _displayStats = false;

    bool _paused = false;
    unsigned int _totalFrames = 0;
    float _secondsPerFrame = 1.0f;

    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    bool _sendCleanupToScene = false;
    Vector<Scene*> _scenesStack;
    Node* _notificationNode = nullptr;

    timeval _lastUpdate{};
    bool _nextDeltaTimeZero = false;

    Projection _projection = Projection::_3D;
    Size _winSizeInPoints;
    // The statistics labels are rebuilt when the window metrics change.
    bool _isStatusLabelUpdated = true;
    float _accumDt = 0.0f;
    float _frameRate = 0.0f;
    LabelAtlas* _FPSLabel = nullptr;
    LabelAtlas* _drawnBatchesLabel = nullptr;
    LabelAtlas* _drawnVerticesLabel = nullptr;
    float _contentScaleFactor = 1.0f;

    Renderer* _renderer = nullptr;
    experimental::FrameBuffer* _defaultFBO = nullptr;
    Console* _console = nullptr;

private:
    static inline uint64_t s_runningSerial = 0;
    const uint64_t _serial;

    std::vector<Mat4>* stackFor(MatrixStackType type) {
        switch (type) {
            case MatrixStackType::MODELVIEW:
                return &_modelViewMatrixStack;
            case MatrixStackType::PROJECTION:
                return &_projectionMatrixStack;
            case MatrixStackType::TEXTURE:
                return &_textureMatrixStack;
        }
        return nullptr;
    }

    // Phases of the frame that the scene graph and the statistics display take part in.
    void clearFrame();
    void renderRunningScene();
    void visitNotificationNode();
    void releaseStatsLabels();
};

// The director driven by the display link: every tick of the link is one pass of the main loop.
class DisplayLinkDirector : public Director {
public:
    DisplayLinkDirector() = default;

    void mainLoop() override;
    // Stored; unless the animation is stopped it also goes to the display link.
    void setAnimationInterval(float interval) override;
    // Ticks keep arriving, but the main loop does nothing until the animation starts again.
    void stopAnimation() override;
    // The next frame's delta time is 0.
    void startAnimation() override;

protected:
    bool _invalid = false;
};

}  // namespace fern
