#pragma once

#include "game/WNLayer.h"

namespace fern {
class EventListenerTouchOneByOne;
}

class WNPauseLayer;

// What a pause layer passes on: its close and four numbered actions. Every operation does nothing unless
// the delegate overrides it.
class WNPauseLayerDelegate {
public:
    virtual void onPauseLayerClose(WNPauseLayer* layer) {}
    virtual void onPauseLayerAction1(WNPauseLayer* layer) {}
    virtual void onPauseLayerAction2(WNPauseLayer* layer) {}
    virtual void onPauseLayerAction3(WNPauseLayer* layer) {}
    virtual void onPauseLayerAction4(WNPauseLayer* layer) {}
};

// A layer that, while modal, takes every touch so that nothing behind it hears one, and passes its
// actions to a delegate (not retained). The notify operations and closeLayer need a delegate.
class WNPauseLayer : public WNLayer, public WNPauseLayerDelegate {
public:
    WNPauseLayer() = default;
    ~WNPauseLayer() override;

    virtual bool isModal() const { return modal; }
    // Takes effect at the next entry.
    virtual void setModal(bool value) { modal = value; }
    virtual int getTouchPriority() const { return touchPriority; }
    // 0 listens in scene-graph order, any other value at that fixed priority; takes effect at the next entry.
    virtual void setTouchPriority(int priority) { touchPriority = priority; }
    virtual WNPauseLayerDelegate* getDelegate() const { return delegate; }
    virtual void setDelegate(WNPauseLayerDelegate* value) { delegate = value; }
    virtual void notifyAction4();
    virtual void notifyAction3();
    virtual void notifyAction1();
    // Tells the delegate, then leaves the parent with cleanup.
    virtual void closeLayer();
    virtual void notifyAction2();
    virtual bool init(WNPauseLayerDelegate* value);

    bool init() override { return WNLayer::init(); }
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(fern::Touch* touch, fern::Event* event) override { return true; }
    void onTouchMoved(fern::Touch* touch, fern::Event* event) override {}
    void onTouchEnded(fern::Touch* touch, fern::Event* event) override {}
    void onTouchCancelled(fern::Touch* touch, fern::Event* event) override {}

    bool modal = true;
    fern::EventListenerTouchOneByOne* listener = nullptr;
    int touchPriority = 0;
    WNPauseLayerDelegate* delegate = nullptr;
};
