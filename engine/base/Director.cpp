#include "base/Director.h"

#include "base/EventDispatcher.h"
#include "scene/Scene.h"

namespace fern {

namespace {
Director* s_sharedDirector = nullptr;
}

Director* Director::getInstance() {
    if (!s_sharedDirector) {
        s_sharedDirector = new Director();
        s_sharedDirector->init();
    }
    return s_sharedDirector;
}

Director::Director() = default;

Director::~Director() {
    if (_runningScene) _runningScene->release();
    _scenesStack.clear();
    if (_eventDispatcher) _eventDispatcher->release();
}

bool Director::init() {
    _scenesStack.reserve(15);
    _eventDispatcher = new EventDispatcher();
    return true;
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

}  // namespace fern
