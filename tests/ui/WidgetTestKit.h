#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "support/DirectorFixtures.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventFocus.h"
#include "base/EventListener.h"
#include "base/EventListenerFocus.h"
#include "base/EventListenerTouch.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "scene/Scene.h"
#include "ui/Widget.h"

namespace fern_test {

// Made the way every widget class makes itself: construct, init, autorelease.
template <class T, class... Args>
T* createWidget(Args&&... args) {
    auto* widget = new (std::nothrow) T(std::forward<Args>(args)...);
    if (!widget || !widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

// A widget that reports its press-state hooks and, through test-only seams, reaches the state that no
// public operation sets: the click callback, the legacy listener, the size and position types, a renderer
// size of its own.
class ProbeWidget : public fern::ui::Widget {
public:
    ProbeWidget() = default;
    ~ProbeWidget() override {
        if (destroyed) *destroyed = true;
    }

    static ProbeWidget* create() { return createWidget<ProbeWidget>(); }

    std::vector<std::string> hooks;
    int sizeChanges = 0;
    bool* destroyed = nullptr;
    // Empty: the renderer's size is the content size, as in a plain widget.
    fern::Size rendererSize;
    bool hasRendererSize = false;

    void setRendererSize(const fern::Size& size) {
        rendererSize = size;
        hasRendererSize = true;
    }
    fern::Size getVirtualRendererSize() const override {
        return hasRendererSize ? rendererSize : Widget::getVirtualRendererSize();
    }

    // seams
    void setClickCallback(const ClickCallback& callback) { _clickEventListener = callback; }
    void setLegacyListener(fern::Ref* target, TouchEventSelector selector) {
        _touchEventListener = target;
        _touchEventSelector = selector;
    }
    const EventCallback& eventCallback() const { return _eventCallback; }
    void setSizeType(SizeType type) { _sizeType = type; }
    void setPositionType(PositionType type) { _positionType = type; }
    void setPositionPercent(const fern::Vec2& percent) { _positionPercent = percent; }
    void setUsingLayoutComponent(bool _using) { _usingLayoutComponent = _using; }
    void setActionTag(int tag) { _actionTag = tag; }
    int actionTag() const { return _actionTag; }
    void setFocusedFlag(bool focused) { _focused = focused; }
    const fern::Size& customSize() const { return _customSize; }
    const fern::Vec2& sizePercent() const { return _sizePercent; }
    const fern::Vec2& positionPercent() const { return _positionPercent; }
    const fern::Camera* hittingCamera() const { return _hittedByCamera; }
    bool affectedByClipping() const { return _affectByClipping; }
    BrightStyle brightStyle() const { return _brightStyle; }
    void updateWithTextureSize(const fern::Size& size) { updateContentSizeWithTextureSize(size); }
    static void setFocusNavigator(fern::ui::FocusNavigator* navigator) { _focusNavigator = navigator; }
    static fern::ui::FocusNavigator* focusNavigator() { return _focusNavigator; }

protected:
    void onPressStateChangedToNormal() override { hooks.push_back("normal"); }
    void onPressStateChangedToPressed() override { hooks.push_back("pressed"); }
    void onPressStateChangedToDisabled() override { hooks.push_back("disabled"); }
    void onSizeChanged() override {
        ++sizeChanges;
        Widget::onSizeChanged();
    }
    Widget* createCloneInstance() override { return ProbeWidget::create(); }
};

// A running scene on a surface-less view of 640 x 960 points with the 2D projection, with touches sent
// through the director's event dispatcher as the GL view sends them. Locations are given in GL coordinates (y
// up).
class WidgetSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        director = fern::Director::getInstance();
        director->setOpenGLView(RecordingGLView::create(640, 960));
        director->setProjection(fern::Director::Projection::_2D);
        dispatcher = director->getEventDispatcher();
        dispatcher->setEnabled(true);
        scene = fern::Scene::create();
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        director->setNextScene();
    }

    void TearDown() override {
        scene->removeAllChildren();
        pool.clear();
        director->setOpenGLView(nullptr);
        director->setProjection(fern::Director::Projection::_3D);
    }

    using Code = fern::EventTouch::EventCode;

    void touch(Code code, float x, float y) {
        finger.setTouchInfo(0, x, 960 - y);
        fern::EventTouch event;
        event.setEventCode(code);
        event.setTouches({&finger});
        dispatcher->dispatchEvent(&event);
    }

    // A plain node behind everything else whose listener takes every touch and counts the beginnings.
    void addListenerBehind() {
        auto* node = new fern::Node();
        scene->addChild(node, -10);
        node->release();
        auto* listener = fern::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](fern::Touch*, fern::Event*) {
            ++touchesBehind;
            return true;
        };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    }

    fern::AutoreleasePool pool{"widget test"};
    fern::Director* director = nullptr;
    fern::EventDispatcher* dispatcher = nullptr;
    fern::Scene* scene = nullptr;
    fern::Touch finger;
    int touchesBehind = 0;
};

// Hears the focus events that go out through the dispatcher under the focus listener id.
class FocusRecorder : public fern::EventListener {
public:
    static FocusRecorder* create() {
        auto* recorder = new (std::nothrow) FocusRecorder();
        recorder->init(Type::CUSTOM, fern::EventListenerFocus::LISTENER_ID, [recorder](fern::Event* event) {
            auto* focus = static_cast<fern::EventFocus*>(event);
            recorder->changes.push_back({focus->getWidgetLoseFocus(), focus->getWidgetGetFocus()});
        });
        recorder->autorelease();
        return recorder;
    }
    fern::EventListener* clone() override { return nullptr; }

    struct Change {
        fern::ui::Widget* losing;
        fern::ui::Widget* getting;
        bool operator==(const Change& other) const {
            return losing == other.losing && getting == other.getting;
        }
    };
    std::vector<Change> changes;
};

inline std::ostream& operator<<(std::ostream& out, const FocusRecorder::Change& change) {
    return out << change.losing << " -> " << change.getting;
}

}  // namespace fern_test
