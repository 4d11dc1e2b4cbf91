/*
 * Carries the change from one scene to the next while itself running as a scene, holding a
 * reference to both. onEnter turns event dispatch off and enters the incoming scene. finish resets
 * both scenes and schedules setNewScene, which has the director replace the transition with the
 * incoming scene. onExit then turns events back on, exits the outgoing scene and tells the
 * incoming one that the transition is over.
 */
#include "scene/TransitionScene.h"

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "base/ScriptSupport.h"

namespace fern {

namespace {

// A bound script engine may take over the node's lifecycle event; none is installed here.
bool scriptHandled(int scriptType, Node* node, int eventCode) {
    // The low bit of the script's answer makes the caller return before its own work.
    return scriptType == kScriptTypeBound &&
           (ScriptEngineManager::sendNodeEventGuardedKeepingFlag(node, eventCode) & 1) != 0;
}

}  // namespace

bool isTransitionScene(const Scene* scene) {
    return dynamic_cast<const TransitionScene*>(scene) != nullptr;
}

TransitionScene::~TransitionScene() {
    if (_inScene) _inScene->release();
    if (_outScene) _outScene->release();
}

bool TransitionScene::initWithDuration(float t, Scene* scene) {
    if (!scene) {
        log("TransitionScene: no scene to go to");
        return false;
    }
    if (!Scene::init()) return false;

    _duration = t;
    Scene* running = Director::getInstance()->getRunningScene();
    assignRetained(_inScene, scene);
    // With no scene running, an empty one takes its place, so the other methods can use _outScene
    // without a null test.
    assignRetained(_outScene, running ? running : Scene::create());
    if (!_outScene) return false;
    orderScenes();
    return true;
}

void TransitionScene::orderScenes() {
    _isInSceneOnTop = true;
}

void TransitionScene::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Scene::draw(renderer, transform, flags);
    if (_isInSceneOnTop) {
        _outScene->visit(renderer, transform, flags);
        _inScene->visit(renderer, transform, flags);
    } else {
        _inScene->visit(renderer, transform, flags);
        _outScene->visit(renderer, transform, flags);
    }
}

void TransitionScene::onEnter() {
    if (scriptHandled(_scriptType, this, kNodeOnEnter)) return;
    Scene::onEnter();
    getDirector()->getEventDispatcher()->setEnabled(false);
    _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
}

void TransitionScene::onExit() {
    if (scriptHandled(_scriptType, this, kNodeOnExit)) return;
    Scene::onExit();
    getDirector()->getEventDispatcher()->setEnabled(true);
    _outScene->onExit();
    _inScene->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
    if (scriptHandled(_scriptType, this, kNodeOnCleanup)) return;
    Scene::cleanup();
    if (_isSendCleanupToScene) _outScene->cleanup();
}

void TransitionScene::hideOutShowIn() {
    _inScene->setVisible(true);
    _outScene->setVisible(false);
}

void TransitionScene::finish() {
    for (Scene* scene : {_inScene, _outScene}) {
        scene->setVisible(scene == _inScene);
        scene->setPosition(0, 0);
        scene->setScale(1.0f);
        scene->setRotation(0.0f);
        scene->setAdditionalTransform(nullptr);
    }
    // The swap waits for the scheduler, because finish() may be called from within onEnter, as
    // TransitionCrossFade does when it has no pictures.
    schedule(static_cast<ScheduleSelector>(&TransitionScene::setNewScene), 0);
}

void TransitionScene::setNewScene(float) {
    // An interval of 0 fires every frame; unscheduling first makes this run once.
    unschedule(static_cast<ScheduleSelector>(&TransitionScene::setNewScene));
    Director* director = Director::getInstance();
    // Kept for cleanup(), which uses it to decide whether the outgoing scene is cleaned up too.
    _isSendCleanupToScene = director->isSendCleanupToScene();
    director->replaceScene(_inScene);
    // Undoes the hiding done by finish(), so an outgoing scene that is kept elsewhere can be shown
    // again.
    _outScene->setVisible(true);
}

}  // namespace fern
