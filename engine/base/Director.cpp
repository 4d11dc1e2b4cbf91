#include "base/Director.h"

#include <cstddef>
#include "base/Configuration.h"
#include "base/EventDispatcher.h"
#include "platform/GLView.h"
#include "scene/Scene.h"

namespace fern {

namespace {
Director* s_director = nullptr;
// Deep enough for ordinary scene trees, so visits do not grow the stacks.
constexpr size_t kInitialStackDepth = 32;
constexpr size_t kSceneStackCapacity = 15;
}  // namespace

Director* Director::getInstance() {
    if (!s_director) {
        s_director = new Director();
        s_director->init();
    }
    return s_director;
}

Director::Director() {
    for (auto* matrices : {&_modelViewMatrixStack, &_projectionMatrixStack, &_textureMatrixStack}) {
        matrices->reserve(kInitialStackDepth);
        matrices->push_back(Mat4::IDENTITY);
    }
}

bool Director::init() {
    _scenesStack.reserve(kSceneStackCapacity);
    // Disabled until a GL view is attached.
    _eventDispatcher = new EventDispatcher();
    return true;
}

std::vector<Mat4>& Director::stack(MatrixStackType type) {
    switch (type) {
        case MatrixStackType::PROJECTION:
            return _projectionMatrixStack;
        case MatrixStackType::TEXTURE:
            return _textureMatrixStack;
        default:
            return _modelViewMatrixStack;
    }
}

const std::vector<Mat4>& Director::stack(MatrixStackType type) const {
    return const_cast<Director*>(this)->stack(type);
}

void Director::pushMatrix(MatrixStackType type) {
    std::vector<Mat4>& matrices = stack(type);
    matrices.push_back(matrices.back());
}

void Director::popMatrix(MatrixStackType type) {
    stack(type).pop_back();
}

void Director::loadMatrix(MatrixStackType type, const Mat4& matrix) {
    stack(type).back() = matrix;
}

const Mat4& Director::getMatrix(MatrixStackType type) const {
    return stack(type).back();
}

void Director::runWithScene(Scene* scene) {
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    _nextScene = scene;
}

void Director::setNextScene() {
    if (_runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        if (_sendCleanupToScene) _runningScene->cleanup();
        _runningScene->release();
    }
    _runningScene = _nextScene;
    _nextScene = nullptr;
    if (_runningScene) {
        _runningScene->retain();
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

void Director::setOpenGLView(GLView* openGLView) {
    if (_openGLView == openGLView) return;
    if (openGLView) {
        Configuration::getInstance()->gatherGPUInfo();
        openGLView->retain();
    }
    if (_openGLView) _openGLView->release();
    _openGLView = openGLView;
    if (!_openGLView) return;
    _winSizeInPoints = _openGLView->getDesignResolutionSize();
    _isStatusLabelUpdated = true;
    setGLDefaultValues();
    _eventDispatcher->setEnabled(true);
}

void Director::setGLDefaultValues() {
    if (_openGLView) _openGLView->setViewPortInPoints(0, 0, _winSizeInPoints.width, _winSizeInPoints.height);
}

void Director::drawScene() {
    if (_openGLView) _openGLView->swapBuffers();
}

}  // namespace fern
