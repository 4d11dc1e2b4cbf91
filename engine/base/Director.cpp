#include "base/Director.h"

#include <cstdio>
#include <new>
#include <string>

#include "actions/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/Console.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/PoolManager.h"
#include "base/ResetRegistry.h"
#include "base/Scheduler.h"
#include "base/ScriptSupport.h"
#include "base/StatsFontImage.h"
#include "math/Vec4.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/WallClock.h"
#include "platform/ios/Application.h"
#include "renderer/FrameBuffer.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene/Scene.h"
#include "text/LabelAtlas.h"

namespace fern {

namespace {

Director* s_sharedDirector = nullptr;

// The smoothed seconds per frame of the previous measurement, shared by every director of the process.
float s_previousSecondsPerFrame = 0.0f;

// The statistics display: the smoothed frame time and the counts its labels show.
constexpr float kFirstStatsDeltaTime = 0.016f;
float s_statsSmoothedDeltaTime = kFirstStatsDeltaTime;
unsigned long s_lastShownDrawCalls = 0;
unsigned long s_lastShownVertices = 0;

constexpr const char* kStatsTextureKey = "/fn_fps_images";

// Deep enough for ordinary scene trees, so visits do not grow the stacks.
constexpr size_t kInitialStackDepth = 32;
constexpr size_t kSceneStackCapacity = 15;

constexpr float kPausedAnimationInterval = 1 / 4.0f;
constexpr int kDefaultFramesPerSecond = 60;

// The 3D projection's eye sits where a 60-degree field of view just spans the window height.
constexpr float kZEyeDivisor = 1.1566f;

float secondsBetween(const timeval& earlier, const timeval& later) {
    return static_cast<float>(later.tv_sec - earlier.tv_sec) +
           static_cast<float>(later.tv_usec - earlier.tv_usec) / 1000000.0f;
}

EventCustom* newDirectorEvent(const char* name, Director* director) {
    auto* event = new EventCustom(name);
    event->setUserData(director);
    return event;
}

}  // namespace

Director* Director::getInstance() {
    if (!s_sharedDirector) {
        s_sharedDirector = new DisplayLinkDirector();
        s_runningSerial = s_sharedDirector->_serial;
        s_sharedDirector->init();
    }
    return s_sharedDirector;
}

namespace {
// A new process has no director and no frame measured: a director still there is ended and purged at
// once, as the main loop would. What the pool still holds goes with it, since a scene released there
// asks for the director again, and a director made so is purged in turn.
const LaunchStepRegistration s_launchStep(LaunchStep::DIRECTOR, [] {
    while (s_sharedDirector) {
        s_sharedDirector->end();
        s_sharedDirector->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    s_previousSecondsPerFrame = 0.0f;
    s_statsSmoothedDeltaTime = kFirstStatsDeltaTime;
    s_lastShownDrawCalls = 0;
    s_lastShownVertices = 0;
});
}  // namespace

namespace {
// The number of the last director made. It never goes back, not even to a new process's state between
// tests: a number given again could be taken for the director that had it before.
uint64_t s_lastSerial = 0;
}  // namespace

Director::Director() : _serial(++s_lastSerial) {}

bool Director::init() {
    setDefaultValues();
    _runningScene = nullptr;
    _nextScene = nullptr;
    _scenesStack.reserve(kSceneStackCapacity);
    _totalFrames = 0;
    _secondsPerFrame = 1.0f;
    _paused = false;
    _purgeDirectorInNextLoop = false;
    _restartDirectorInNextLoop = false;
    _winSizeInPoints = Size::ZERO;
    _openGLView = nullptr;
    _defaultFBO = nullptr;
    _contentScaleFactor = 1.0f;
    _console = new (std::nothrow) Console;

    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);

    _eventDispatcher = new EventDispatcher();
    _eventAfterDraw = newDirectorEvent(EVENT_AFTER_DRAW, this);
    _eventAfterVisit = newDirectorEvent(EVENT_AFTER_VISIT, this);
    _eventBeforeUpdate = newDirectorEvent(EVENT_BEFORE_UPDATE, this);
    _eventAfterUpdate = newDirectorEvent(EVENT_AFTER_UPDATE, this);
    _eventProjectionChanged = newDirectorEvent(EVENT_PROJECTION_CHANGED, this);

    initTextureCache();
    initMatrixStack();
    _renderer = new Renderer();
    RenderState::initialize();
    return true;
}

Director::~Director() {
    // Frames and animations hold textures; they go before the texture cache.
    ResetRegistry::run(ResetStep::ANIMATION_CACHE);
    ResetRegistry::run(ResetStep::SPRITE_FRAME_CACHE);
    // Its collection of finished loads runs on the scheduler.
    destroyTextureCache();
    if (_runningScene) _runningScene->release();
    // Scenes go while the renderer is there: nodes holding group commands give their queues back to it.
    _scenesStack.clear();
    if (_notificationNode) _notificationNode->release();
    releaseStatsLabels();
    _scheduler->release();
    // Nodes kept past the end hold the action manager, and it holds those of them with actions: the
    // actions go with the director, so that neither keeps the other.
    _actionManager->removeAllActions();
    _actionManager->release();
    // The default frame buffer is shared process-wide; others may still hold it.
    if (_defaultFBO) {
        _defaultFBO->release();
        _defaultFBO = nullptr;
    }
    for (EventCustom* event : {_eventProjectionChanged, _eventAfterDraw, _eventAfterVisit, _eventBeforeUpdate,
                               _eventAfterUpdate}) {
        event->release();
    }
    delete _renderer;
    // Lines logged while the director goes must not reach a deleted console.
    delete _console;
    _console = nullptr;
    _eventDispatcher->release();
    Configuration::destroyInstance();
    s_sharedDirector = nullptr;
    s_runningSerial = 0;
}

void Director::setDefaultValues() {
    Configuration* configuration = Configuration::getInstance();

    const double framesPerSecond =
        configuration->getValue("fern.fps", Value(kDefaultFramesPerSecond)).asDouble();
    _animationInterval = static_cast<float>(1.0 / framesPerSecond);
    _oldAnimationInterval = _animationInterval;

    _displayStats = configuration->getValue("fern.display_fps", Value(false)).asBool();

    const std::string projection = configuration->getValue("fern.gl.projection", Value("3d")).asString();
    if (projection == "3d") {
        _projection = Projection::_3D;
    } else if (projection == "2d") {
        _projection = Projection::_2D;
    } else if (projection == "custom") {
        _projection = Projection::CUSTOM;
    }

    const std::string pngFormat =
        configuration->getValue("fern.texture.pixel_format_for_png", Value("rgba8888")).asString();
    if (pngFormat == "rgba8888") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    } else if (pngFormat == "rgba4444") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    } else if (pngFormat == "rgba5551") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB5A1);
    }

    Image::setPVRImagesHavePremultipliedAlpha(
        configuration->getValue("fern.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool());
}

void Director::initTextureCache() {
    _textureCache = new TextureCache();
}

void Director::destroyTextureCache() {
    if (!_textureCache) return;
    _textureCache->waitForQuit();
    _textureCache->release();
    _textureCache = nullptr;
}

void Director::calculateDeltaTime() {
    timeval now;
    if (!readWallClock(now)) {
        _deltaTime = 0;
        return;
    }
    if (_nextDeltaTimeZero) {
        _deltaTime = 0;
        _nextDeltaTimeZero = false;
    } else {
        _deltaTime = secondsBetween(_lastUpdate, now);
        if (!(_deltaTime > 0)) _deltaTime = 0;
    }
    _lastUpdate = now;
}

void Director::calculateSecondsPerFrame() {
    timeval now;
    if (!readWallClock(now)) return;
    _secondsPerFrame = secondsBetween(_lastUpdate, now) * 0.1f + s_previousSecondsPerFrame * 0.9f;
    s_previousSecondsPerFrame = _secondsPerFrame;
}

void Director::drawScene() {
    calculateDeltaTime();
    if (_openGLView) _openGLView->pollInputEvents();

    if (!_paused) {
        _eventDispatcher->dispatchEvent(_eventBeforeUpdate);
        _scheduler->update(_deltaTime);
        _eventDispatcher->dispatchEvent(_eventAfterUpdate);
    }

    clearFrame();
    if (_nextScene) setNextScene();

    pushMatrix(MatrixStackType::MODELVIEW);
    renderRunningScene();
    visitNotificationNode();
    if (_displayStats) showStats();
    _renderer->render();
    _eventDispatcher->dispatchEvent(_eventAfterDraw);
    popMatrix(MatrixStackType::MODELVIEW);

    ++_totalFrames;
    if (_openGLView) _openGLView->swapBuffers();
    if (_displayStats) calculateSecondsPerFrame();
}

void Director::clearFrame() {
    _renderer->clear();
    experimental::FrameBuffer::clearAllFBOs();
}

// Drawn whether or not the director is paused.
void Director::renderRunningScene() {
    if (!_runningScene) return;
    _runningScene->stepPhysicsAndNavigation(_deltaTime);
    _renderer->clearDrawStats();
    _runningScene->render(_renderer);
    _eventDispatcher->dispatchEvent(_eventAfterVisit);
}

void Director::visitNotificationNode() {
    if (_notificationNode) _notificationNode->visit(_renderer, Mat4::IDENTITY, 0);
}

void Director::setNotificationNode(Node* node) {
    assignRetained(_notificationNode, node);
}

void Director::showStats() {
    if (_isStatusLabelUpdated) {
        createStatsLabel();
        _isStatusLabelUpdated = false;
    }
    _accumDt += _deltaTime;
    if (!_displayStats || !_FPSLabel || !_drawnBatchesLabel || !_drawnVerticesLabel) return;

    s_statsSmoothedDeltaTime = _deltaTime * 0.1f + s_statsSmoothedDeltaTime * 0.9f;
    _frameRate = 1.0f / s_statsSmoothedDeltaTime;

    char text[64];
    if (_accumDt > 0.1f) {
        std::snprintf(text, sizeof(text), "%.1f / %.3f", _frameRate, _secondsPerFrame);
        _FPSLabel->setString(text);
        _accumDt = 0.0f;
    }
    const auto drawCalls = static_cast<unsigned long>(_renderer->getDrawnBatches());
    if (drawCalls != s_lastShownDrawCalls) {
        std::snprintf(text, sizeof(text), "GL calls:%6lu", drawCalls);
        _drawnBatchesLabel->setString(text);
        s_lastShownDrawCalls = drawCalls;
    }
    const auto vertices = static_cast<unsigned long>(_renderer->getDrawnVertices());
    if (vertices != s_lastShownVertices) {
        std::snprintf(text, sizeof(text), "GL verts:%6lu", vertices);
        _drawnVerticesLabel->setString(text);
        s_lastShownVertices = vertices;
    }

    _drawnVerticesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _drawnBatchesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _FPSLabel->visit(_renderer, Mat4::IDENTITY, 0);
}

void Director::createStatsLabel() {
    std::string fpsText = "00.0";
    std::string drawCallsText = "000";
    std::string verticesText = "00000";
    if (_FPSLabel) {
        fpsText = _FPSLabel->getString();
        drawCallsText = _drawnBatchesLabel->getString();
        verticesText = _drawnVerticesLabel->getString();
        releaseStatsLabels();
        _textureCache->removeTextureForKey(kStatsTextureKey);
        FileUtils::getInstance()->purgeCachedEntries();
    }

    const Texture2D::PixelFormat kept = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    auto* image = new (std::nothrow) Image();
    if (!image || !image->initWithImageData(getStatsFontImageData(), getStatsFontImageLength())) {
        if (image) image->release();
        Texture2D::setDefaultAlphaPixelFormat(kept);
        return;
    }
    Texture2D* texture = _textureCache->addImage(image, kStatsTextureKey);
    image->release();

    const float scale = 1.0f / _contentScaleFactor;
    auto makeLabel = [&](const std::string& text) {
        LabelAtlas* label = LabelAtlas::create();
        label->retain();
        label->setIgnoreContentScaleFactor(true);
        label->initWithString(text, texture, 12, 32, '.');
        label->setScale(scale);
        return label;
    };
    _FPSLabel = makeLabel(fpsText);
    _drawnBatchesLabel = makeLabel(drawCallsText);
    _drawnVerticesLabel = makeLabel(verticesText);
    Texture2D::setDefaultAlphaPixelFormat(kept);

    const float spacing = static_cast<float>(static_cast<int>(22.0f / _contentScaleFactor));
    const Vec2 origin = getVisibleOrigin();
    _drawnVerticesLabel->setPosition(Vec2(0, spacing * 2) + origin);
    _drawnBatchesLabel->setPosition(Vec2(0, spacing) + origin);
    _FPSLabel->setPosition(origin);
}

void Director::releaseStatsLabels() {
    for (LabelAtlas** label : {&_FPSLabel, &_drawnBatchesLabel, &_drawnVerticesLabel}) {
        if (*label) (*label)->release();
        *label = nullptr;
    }
}

void Director::runWithScene(Scene* scene) {
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    _nextScene = scene;
    startAnimation();
}

void Director::replaceScene(Scene* scene) {
    // Nothing runs and nothing waits: the first scene of all. A scene that only waits for the first
    // frame is replaced like any other, so the stack never keeps a scene that never ran.
    if (!_runningScene && !_nextScene) {
        runWithScene(scene);
        return;
    }
    if (scene == _nextScene) return;
    if (_nextScene) {
        if (_nextScene->isRunning()) _nextScene->onExit();
        _nextScene->cleanup();
        _nextScene = nullptr;
    }
    _sendCleanupToScene = true;
    _scenesStack.replace(_scenesStack.size() - 1, scene);
    _nextScene = scene;
}

// A transition takes over the exit of the scene it leaves and the entry of the scene it brings.
void Director::setNextScene() {
    const bool runningIsTransition = isTransitionScene(_runningScene);
    const bool nextIsTransition = isTransitionScene(_nextScene);

    if (_runningScene) {
        if (!nextIsTransition) {
            _runningScene->onExitTransitionDidStart();
            _runningScene->onExit();
            if (_sendCleanupToScene) _runningScene->cleanup();
        }
        _runningScene->release();
    }
    _runningScene = _nextScene;
    _nextScene = nullptr;
    if (_runningScene) {
        _runningScene->retain();
        if (!runningIsTransition) {
            _runningScene->onEnter();
            _runningScene->onEnterTransitionDidFinish();
        }
    }
}

void Director::pause() {
    if (_paused) return;
    _oldAnimationInterval = _animationInterval;
    setAnimationInterval(kPausedAnimationInterval);
    _paused = true;
}

void Director::resume() {
    if (!_paused) return;
    setAnimationInterval(_oldAnimationInterval);
    _paused = false;
    _deltaTime = 0;
    setNextDeltaTimeZero(true);
}

void Director::end() {
    _purgeDirectorInNextLoop = true;
}

void Director::reset() {
    if (_runningScene) {
        _runningScene->onExit();
        _runningScene->cleanup();
        _runningScene->release();
    }
    _runningScene = nullptr;
    _nextScene = nullptr;

    _scheduler->unscheduleAll();
    // The scenes go first: their nodes take their own listeners out of the dispatcher as they go, which
    // they could not do once the listeners were freed.
    _scenesStack.clear();
    if (_eventDispatcher) _eventDispatcher->removeAllEventListeners();
    stopAnimation();

    if (_notificationNode) _notificationNode->release();
    _notificationNode = nullptr;
    releaseStatsLabels();

    // The process-wide caches, in their fixed order; then the textures they may have held.
    ResetRegistry::runAll();
    destroyTextureCache();
}

void Director::restartDirector() {
    reset();
    RenderState::initialize();
    initTextureCache();
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    PoolManager::getInstance()->getCurrentPool()->clear();
    ScriptEngineManager::sendEvent(kRestartGame, nullptr);
}

void Director::purgeDirector() {
    reset();
    // What waits in the pool stays there until the next pool clear. GL objects among it that go under a
    // later view's context leave that context's objects alone: they know the context they were made in.
    if (_openGLView) {
        // Ending the view releases it and stops its display link; its context goes with it.
        _openGLView->end();
        _openGLView = nullptr;
        GL::forgetContext();
    }
    release();
}

void Director::setOpenGLView(GLView* openGLView) {
    if (openGLView == _openGLView) return;
    if (!openGLView) {
        _openGLView->release();
        _openGLView = nullptr;
        return;
    }
    Configuration::getInstance()->gatherGPUInfo();
    openGLView->retain();
    if (_openGLView) _openGLView->release();
    _openGLView = openGLView;
    _winSizeInPoints = _openGLView->getDesignResolutionSize();
    _isStatusLabelUpdated = true;
    setGLDefaultValues();
    _renderer->initGLView();
    _eventDispatcher->setEnabled(true);

    experimental::FrameBuffer* defaultFBO = experimental::FrameBuffer::getOrCreateDefaultFBO(_openGLView);
    if (defaultFBO != _defaultFBO) {
        if (defaultFBO) defaultFBO->retain();
        if (_defaultFBO) _defaultFBO->release();
        _defaultFBO = defaultFBO;
    }
}

void Director::setGLDefaultValues() {
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    _renderer->setDepthTest(false);
    setProjection(_projection);
}

void Director::setProjection(Projection projection) {
    const Size size = _winSizeInPoints;
    setViewport();

    switch (projection) {
        case Projection::_2D: {
            Mat4 orthographic;
            Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1024, 1024, &orthographic);
            loadIdentityMatrix(MatrixStackType::PROJECTION);
            multiplyMatrix(MatrixStackType::PROJECTION, orthographic);
            loadIdentityMatrix(MatrixStackType::MODELVIEW);
            break;
        }
        case Projection::_3D: {
            const float zEye = getZEye();
            Mat4 perspective;
            Mat4::createPerspective(60, size.width / size.height, 10, zEye + size.height / 2, &perspective);
            Mat4 lookAt;
            const Vec3 eye(size.width / 2, size.height / 2, zEye);
            const Vec3 center(size.width / 2, size.height / 2, 0.0f);
            const Vec3 up(0.0f, 1.0f, 0.0f);
            Mat4::createLookAt(eye, center, up, &lookAt);
            loadIdentityMatrix(MatrixStackType::PROJECTION);
            multiplyMatrix(MatrixStackType::PROJECTION, perspective);
            multiplyMatrix(MatrixStackType::PROJECTION, lookAt);
            loadIdentityMatrix(MatrixStackType::MODELVIEW);
            break;
        }
        case Projection::CUSTOM:
            break;
    }

    _projection = projection;
    GL::setProjectionMatrixDirty();
    _eventDispatcher->dispatchEvent(_eventProjectionChanged);
}

float Director::getZEye() const {
    return _winSizeInPoints.height / kZEyeDivisor;
}

void Director::setViewport() {
    if (_openGLView) _openGLView->setViewPortInPoints(0, 0, _winSizeInPoints.width, _winSizeInPoints.height);
}

void Director::setContentScaleFactor(float scaleFactor) {
    if (scaleFactor == _contentScaleFactor) return;
    _contentScaleFactor = scaleFactor;
    _isStatusLabelUpdated = true;
}

Size Director::getWinSizeInPixels() const {
    return _winSizeInPoints * _contentScaleFactor;
}

Size Director::getVisibleSize() const {
    return _openGLView ? _openGLView->getVisibleSize() : Size::ZERO;
}

Vec2 Director::getVisibleOrigin() const {
    return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO;
}

Vec2 Director::convertToGL(const Vec2& point) const {
    // Without a view there is no design size to convert by.
    if (!_openGLView) return point;

    Mat4 transform;
    Mat4::multiply(getMatrix(MatrixStackType::PROJECTION), getMatrix(MatrixStackType::MODELVIEW), &transform);
    const float zClip = transform.m[14] / transform.m[15];

    const Size& designSize = _openGLView->getDesignResolutionSize();
    const Vec4 clipCoord(2.0f * point.x / designSize.width - 1.0f, 1.0f - 2.0f * point.y / designSize.height,
                         zClip, 1.0f);
    Vec4 world;
    transform.getInversed().transformVector(clipCoord, &world);
    return Vec2(world.x / world.w, world.y / world.w);
}

void Director::loadIdentityMatrix(MatrixStackType type) {
    if (std::vector<Mat4>* stack = stackFor(type)) stack->back() = Mat4::IDENTITY;
}

void Director::multiplyMatrix(MatrixStackType type, const Mat4& matrix) {
    if (std::vector<Mat4>* stack = stackFor(type)) stack->back().multiply(matrix);
}

const Mat4& Director::getMatrix(MatrixStackType type) const {
    std::vector<Mat4>* stack = const_cast<Director*>(this)->stackFor(type);
    return stack ? stack->back() : _modelViewMatrixStack.back();
}

void Director::initMatrixStack() {
    for (std::vector<Mat4>* stack : {&_modelViewMatrixStack, &_projectionMatrixStack, &_textureMatrixStack}) {
        stack->clear();
        stack->reserve(kInitialStackDepth);
        stack->push_back(Mat4::IDENTITY);
    }
}

void Director::resetMatrixStack() {
    initMatrixStack();
}

void DisplayLinkDirector::mainLoop() {
    if (_purgeDirectorInNextLoop) {
        _purgeDirectorInNextLoop = false;
        purgeDirector();
    } else if (_restartDirectorInNextLoop) {
        // A restart takes the whole pass; no operation of this system asks for one.
        _restartDirectorInNextLoop = false;
        restartDirector();
    } else if (!_invalid) {
        drawScene();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

void DisplayLinkDirector::setAnimationInterval(float interval) {
    _animationInterval = interval;
    if (!_invalid) {
        stopAnimation();
        startAnimation();
    }
}

void DisplayLinkDirector::stopAnimation() {
    _invalid = true;
}

void DisplayLinkDirector::startAnimation() {
    readWallClock(_lastUpdate);
    _invalid = false;
    if (Application* application = Application::getInstance()) {
        application->setAnimationInterval(_animationInterval);
    }
    _nextDeltaTimeZero = true;
}

}  // namespace fern
