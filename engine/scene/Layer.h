#pragma once

#include <string>
#include <vector>

#include "base/EventKeyboard.h"
#include "base/Protocols.h"
#include "base/Touch.h"
#include "base/Types.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "renderer/CustomCommand.h"
#include "scene/Node.h"

namespace fern {

class Acceleration;
class Event;
class EventListener;

// A window-sized node that turns input into calls of its own virtual operations. Each kind of input has a
// listener at scene-graph priority, so front-most layers hear touches first; the listeners exist only while
// their kind is switched on.
class Layer : public Node {
public:
    // Subclasses are made with `new` and their own init.
    Layer();
    ~Layer() override;
    static Layer* create();

    bool init() override;
    std::string getDescription() const override;

    // Kept for subclasses written against the old touch interface; nothing calls them.
    virtual bool legacyTouchBegan(Touch*, Event*) { return false; }
    virtual void legacyTouchMoved(Touch*, Event*) {}
    virtual void legacyTouchEnded(Touch*, Event*) {}
    virtual void legacyTouchCancelled(Touch*, Event*) {}
    virtual void legacyTouchesBegan(const std::vector<Touch*>&, Event*) {}
    virtual void legacyTouchesMoved(const std::vector<Touch*>&, Event*) {}
    virtual void legacyTouchesEnded(const std::vector<Touch*>&, Event*) {}
    virtual void legacyTouchesCancelled(const std::vector<Touch*>&, Event*) {}

    // One by one: answering true claims the touch.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // All at once: every touch of the phase in one call.
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);
    virtual void legacyAccelerationHook() {}
    virtual void onAcceleration(Acceleration* acceleration, Event* event);
    virtual void legacyInputHook() {}

    // A change while touch is on replaces the listener by one with the new setting.
    virtual void setTouchMode(Touch::DispatchMode mode);
    virtual Touch::DispatchMode getTouchMode() const { return _touchMode; }
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return _swallowsTouches; }

    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    // Also switches the device's accelerometer.
    virtual void setAccelerometerEnabled(bool enabled);
    // Ignored unless the accelerometer is on and the layer is running.
    virtual void setAccelerometerInterval(double interval);

    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled);
    virtual void legacyKeyHookA() {}
    virtual void legacyKeyHookB() {}
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);
    virtual bool isKeypadEnabled() const { return _keyboardEnabled; }
    virtual void setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }
    virtual void legacyKeyHookC() {}
    virtual void legacyKeyHookD() {}

    // Makes or drops the touch listener, of the kind the touch mode names.
    void setTouchEnabled(bool enabled);

protected:
    // Takes `listener` as the held one (retained) and registers it at scene-graph priority for this layer.
    void holdListener(EventListener*& held, EventListener* listener);
    // Takes the held listener out of the dispatcher and lets go of it.
    void dropListener(EventListener*& held);

    // What a script engine answers to a touch phase (the touch event code); 0 without an engine.
    int executeScriptTouchHandler(int eventType, Touch* touch, Event* event);
    int executeScriptTouchesHandler(int eventType, const std::vector<Touch*>& touches, Event* event);

    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
    // Retained: the director's end lets go of every listener, and this layer may outlive it.
    EventListener* _touchListener = nullptr;
    EventListener* _keyboardListener = nullptr;
    EventListener* _accelerationListener = nullptr;
    Touch::DispatchMode _touchMode = Touch::DispatchMode::ALL_AT_ONCE;
    bool _swallowsTouches = true;
};

// A layer drawn as one quad of one colour, its corners transformed on the CPU.
class LayerColor : public Layer, public BlendProtocol {
public:
    LayerColor();
    // Transparent black, window-sized.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color, float width, float height);
    // Window-sized.
    static LayerColor* create(const Color4B& color);

    std::string getDescription() const override;
    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;
    bool init() override;
    void updateColor() override;

    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }

    // Also switches to straight alpha blending.
    bool initWithColor(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color);

protected:
    // Run by the renderer with what `draw` was given.
    void onDraw(const Mat4& transform, uint32_t flags);

    BlendFunc _blendFunc = BlendFunc::BLEND_PREMULTIPLIED;
    // Bottom left, bottom right, top left, top right, in node space.
    Vec2 _squareVertices[4];
    Color4F _squareColors[4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    CustomCommand _customCommand;
    // The corners after the model-view transform, in the same order.
    Vec3 _noMVPVertices[4];
    // The transform and flags of the queued command, kept so the command's function is set only once.
    Mat4 _drawTransform;
    uint32_t _drawFlags = 0;
};

// A colour layer shaded from its start colour (the node's colour) to its end colour along a direction.
class LayerGradient : public LayerColor {
public:
    LayerGradient() = default;
    // Opaque black to opaque black, downwards.
    static LayerGradient* create();

    std::string getDescription() const override;
    bool init() override;
    void updateColor() override;

    // The start colour lies at the side the vector points away from.
    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);
    using LayerColor::initWithColor;

    void setStartColor(const Color3B& color) { setColor(color); }
    void setEndColor(const Color3B& color);
    void setVector(const Vec2& vector);

protected:
    Color3B _endColor = Color3B::BLACK;
    uint8_t _startOpacity = 255;
    uint8_t _endOpacity = 255;
    Vec2 _alongVector = Vec2(0, -1);
    bool _compressedInterpolation = true;
};

}  // namespace fern
