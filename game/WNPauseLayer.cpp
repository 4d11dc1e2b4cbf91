/*
 * Forwards pause-screen events to a delegate and, when modal, takes touches while the layer is on
 * stage. init has to be given a non-null delegate before a notify method or closeLayer is called.
 * onEnter registers the touch listener and onExit removes it, so each entry gets a new one.
 */
#include "game/WNPauseLayer.h"

#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"

WNPauseLayer::~WNPauseLayer() {
    delegate = nullptr;
}

bool WNPauseLayer::init(WNPauseLayerDelegate* value) {
    if (!WNLayer::init()) return false;
    delegate = value;
    return true;
}

void WNPauseLayer::notifyAction1() {
    delegate->onPauseLayerAction1(this);
}

void WNPauseLayer::notifyAction2() {
    delegate->onPauseLayerAction2(this);
}

void WNPauseLayer::notifyAction3() {
    delegate->onPauseLayerAction3(this);
}

void WNPauseLayer::notifyAction4() {
    delegate->onPauseLayerAction4(this);
}

void WNPauseLayer::closeLayer() {
    // The delegate is told first, while the layer is still in the tree; the removal may free the
    // layer, so nothing follows it.
    delegate->onPauseLayerClose(this);
    removeFromParentAndCleanup(true);
}

void WNPauseLayer::onEnter() {
    Node::onEnter();
    if (!modal) return;
    listener = fern::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](fern::Touch* touch, fern::Event* event) {
        return onTouchBegan(touch, event);
    };
    listener->onTouchMoved = [this](fern::Touch* touch, fern::Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](fern::Touch* touch, fern::Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](fern::Touch* touch, fern::Event* event) {
        onTouchCancelled(touch, event);
    };
    fern::EventDispatcher* dispatcher = getEventDispatcher();
    // A fixed priority is not tied to a node's place in the scene, so onExit has to remove the
    // listener itself.
    if (touchPriority != 0) {
        dispatcher->addEventListenerWithFixedPriority(listener, touchPriority);
    } else {
        dispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    }
}

void WNPauseLayer::onExit() {
    if (listener) {
        getEventDispatcher()->removeEventListener(listener);
        listener = nullptr;
    }
    Node::onExit();
}
