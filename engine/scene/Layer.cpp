/*
 * Three kinds of layer, each building on the one before: a window-sized node that receives input,
 * a rectangle of one colour, and a rectangle with a colour gradient. Enabling an input kind
 * registers a listener whose callbacks lead to the layer's handlers, and these pass events on to
 * scripts when a script type is set. For the coloured layers, updateColor fills four corner
 * colours, draw transforms the corner positions on the CPU and queues a command, and onDraw sends
 * both arrays to GL. The gradient changes just the corner colours and reuses the rest.
 */
#include "scene/Layer.h"

#include <cmath>
#include <new>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouch.h"
#include "base/EventTouch.h"
#include "base/FNString.h"
#include "base/ScriptSupport.h"
#include "platform/Device.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace fern {

// ---- Layer

Layer::Layer() {
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer::~Layer() {
    for (EventListener* listener : {_touchListener, _keyboardListener, _accelerationListener}) {
        // Gives back the retain taken in holdListener.
        if (listener) listener->release();
    }
}

// Takes a retain of its own, so the pointer stays valid until dropListener. The slot must be empty
// beforehand, as its old value is overwritten without a release; callers drop or check it first.
// The listener is used at once and must not be null.
void Layer::holdListener(EventListener*& held, EventListener* listener) {
    held = listener;
    held->retain();
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(held, this);
}

// Does nothing on an empty slot. The listener leaves the dispatcher before the layer's retain is
// given up, and the slot is nulled so that the destructor does not release it again.
void Layer::dropListener(EventListener*& held) {
    if (!held) return;
    getEventDispatcher()->removeEventListener(held);
    held->release();
    held = nullptr;
}

Layer* Layer::create() {
    return createWith(new (std::nothrow) Layer(), &Layer::init);
}

bool Layer::init() {
    // The window size is read once, here; a later change of the window does not reach the layer by
    // this path.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Layer::getDescription() const {
    return stringFormat("<Layer | Tag = %d>", _tag);
}

int Layer::executeScriptTouchHandler(int eventType, Touch* touch, Event* event) {
    // The record lives on the stack, so its address is good only until sendEvent returns.
    TouchScriptData data{eventType, this, touch, event};
    return ScriptEngineManager::sendEvent(kTouchEvent, &data);
}

int Layer::executeScriptTouchesHandler(int eventType, const std::vector<Touch*>& touches, Event* event) {
    TouchesScriptData data{eventType, this, &touches, event};
    return ScriptEngineManager::sendEvent(kTouchesEvent, &data);
}

bool Layer::onTouchBegan(Touch* touch, Event* event) {
    if (_scriptType == kScriptTypeHandlers) {
        // The script's result becomes the answer: 0 is false, any other value true. Without script
        // handlers every touch is answered with true.
        return executeScriptTouchHandler(static_cast<int>(EventTouch::EventCode::BEGAN), touch, event) != 0;
    }
    return true;
}

void Layer::onTouchMoved(Touch* touch, Event* event) {
    if (_scriptType == kScriptTypeHandlers) {
        // The script's result matters only when a touch begins, so it is dropped here.
        executeScriptTouchHandler(static_cast<int>(EventTouch::EventCode::MOVED), touch, event);
    }
}

void Layer::onTouchEnded(Touch* touch, Event* event) {
    if (_scriptType == kScriptTypeHandlers) {
        executeScriptTouchHandler(static_cast<int>(EventTouch::EventCode::ENDED), touch, event);
    }
}

void Layer::onTouchCancelled(Touch* touch, Event* event) {
    if (_scriptType == kScriptTypeHandlers) {
        executeScriptTouchHandler(static_cast<int>(EventTouch::EventCode::CANCELLED), touch, event);
    }
}

void Layer::onTouchesBegan(const std::vector<Touch*>& touches, Event* event) {
    if (_scriptType == kScriptTypeHandlers) {
        executeScriptTouchesHandler(static_cast<int>(EventTouch::EventCode::BEGAN), touches, event);
    }
}

void Layer::onTouchesMoved(const std::vector<Touch*>& touches, Event* event) {
    if (_scriptType == kScriptTypeHandlers) {
        executeScriptTouchesHandler(static_cast<int>(EventTouch::EventCode::MOVED), touches, event);
    }
}

void Layer::onTouchesEnded(const std::vector<Touch*>& touches, Event* event) {
    if (_scriptType == kScriptTypeHandlers) {
        executeScriptTouchesHandler(static_cast<int>(EventTouch::EventCode::ENDED), touches, event);
    }
}

void Layer::onTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {
    if (_scriptType == kScriptTypeHandlers) {
        executeScriptTouchesHandler(static_cast<int>(EventTouch::EventCode::CANCELLED), touches, event);
    }
}

void Layer::onAcceleration(Acceleration* acceleration, Event*) {
    // Any script type will do here, unlike the touch handlers, which ask for kScriptTypeHandlers.
    if (_scriptType != 0) {
        BasicScriptData data{this, acceleration};
        ScriptEngineManager::sendEvent(kAccelerometerEvent, &data);
    }
}

// A press is not passed to scripts; they hear of a key when it is released.
void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*) {}

void Layer::onKeyReleased(EventKeyboard::KeyCode keyCode, Event*) {
    if (_scriptType != 0) {
        KeypadScriptData data{static_cast<int>(keyCode), this};
        ScriptEngineManager::sendEvent(kKeypadEvent, &data);
    }
}

// The touch mode and the swallow setting are read only while the listener is being made. To change
// either on a live listener, touch is switched off and on again, as setTouchMode and
// setSwallowsTouches do.
void Layer::setTouchEnabled(bool enabled) {
    if (_touchEnabled == enabled) return;
    _touchEnabled = enabled;
    if (!enabled) {
        dropListener(_touchListener);
        return;
    }
    // Holding a second listener would overwrite the first without releasing it.
    if (_touchListener) return;
    if (_touchMode == Touch::DispatchMode::ONE_BY_ONE) {
        auto* listener = EventListenerTouchOneByOne::create();
        // Swallowing applies in this mode alone; the all-at-once listener below is not given the
        // setting.
        listener->setSwallowTouches(_swallowsTouches);
        // The callbacks keep a bare pointer to the layer and must not run once it is gone.
        listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        holdListener(_touchListener, listener);
    } else {
        auto* listener = EventListenerTouchAllAtOnce::create();
        using Touches = const std::vector<Touch*>&;
        listener->onTouchesBegan = [this](Touches touches, Event* event) { onTouchesBegan(touches, event); };
        listener->onTouchesMoved = [this](Touches touches, Event* event) { onTouchesMoved(touches, event); };
        listener->onTouchesEnded = [this](Touches touches, Event* event) { onTouchesEnded(touches, event); };
        listener->onTouchesCancelled = [this](Touches touches, Event* event) {
            onTouchesCancelled(touches, event);
        };
        holdListener(_touchListener, listener);
    }
}

void Layer::setTouchMode(Touch::DispatchMode mode) {
    if (_touchMode == mode) return;
    _touchMode = mode;
    // While touch is off the mode is just stored, and the next enabling picks it up.
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallowsTouches) {
    if (_swallowsTouches == swallowsTouches) return;
    _swallowsTouches = swallowsTouches;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setAccelerometerEnabled(bool enabled) {
    if (_accelerometerEnabled == enabled) return;
    _accelerometerEnabled = enabled;
    Device::setAccelerometerEnabled(enabled);
    // Dropped on both paths, so the slot is empty before a new listener is held.
    dropListener(_accelerationListener);
    if (!enabled) return;
    holdListener(_accelerationListener,
                 EventListenerAcceleration::create([this](Acceleration* acceleration, Event* event) {
                     onAcceleration(acceleration, event);
                 }));
}

void Layer::setAccelerometerInterval(double interval) {
    // Ignored unless the accelerometer is on and the layer is running. The value is not
    // remembered, so a call made too early has to be repeated.
    if (_accelerometerEnabled && _running) Device::setAccelerometerInterval(static_cast<float>(interval));
}

void Layer::setKeyboardEnabled(bool enabled) {
    if (_keyboardEnabled == enabled) return;
    _keyboardEnabled = enabled;
    dropListener(_keyboardListener);
    if (!enabled) return;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [this](EventKeyboard::KeyCode keyCode, Event* event) {
        onKeyPressed(keyCode, event);
    };
    listener->onKeyReleased = [this](EventKeyboard::KeyCode keyCode, Event* event) {
        onKeyReleased(keyCode, event);
    };
    holdListener(_keyboardListener, listener);
}

// ---- LayerColor

LayerColor::LayerColor() {
    // Reads the transform stored by draw when the command runs, so the function needs setting only
    // once.
    _customCommand.func = [this] { onDraw(_drawTransform, _drawFlags); };
}

LayerColor* LayerColor::create() {
    return createWith(new (std::nothrow) LayerColor(), &LayerColor::init);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createWith(new (std::nothrow) LayerColor(),
                      [&](LayerColor* layer) { return layer->initWithColor(color, width, height); });
}

LayerColor* LayerColor::create(const Color4B& color) {
    return createWith(new (std::nothrow) LayerColor(),
                      [&](LayerColor* layer) { return layer->initWithColor(color); });
}

bool LayerColor::init() {
    const Size size = Director::getInstance()->getWinSize();
    // Fully transparent black, so the layer shows nothing until it is given a colour and opacity.
    return initWithColor(Color4B(0, 0, 0, 0), size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color) {
    const Size size = Director::getInstance()->getWinSize();
    return initWithColor(color, size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    setContentSize(Director::getInstance()->getWinSize());
    _blendFunc = BlendFunc::BLEND_STRAIGHT;
    // Both pairs are set because updateColor works from the displayed values.
    _displayedColor = _realColor = Color3B(color.r, color.g, color.b);
    _displayedOpacity = _realOpacity = color.a;
    // Must come before the final setContentSize, which writes only the coordinates that depend on
    // the size and relies on the others being zero.
    for (Vec2& corner : _squareVertices) corner = Vec2::ZERO;
    updateColor();
    setContentSize(Size(width, height));
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::ShaderName::POSITION_COLOR_NO_MVP));
    return true;
}

std::string LayerColor::getDescription() const {
    return stringFormat("<LayerColor | Tag = %d>", _tag);
}

// Keeps the corners in step with the size, in the order bottom-left, bottom-right, top-left,
// top-right. A size of 100 by 50 gives (0, 0), (100, 0), (0, 50) and (100, 50).
void LayerColor::setContentSize(const Size& size) {
    _squareVertices[1].x = size.width;
    _squareVertices[2].y = size.height;
    _squareVertices[3] = Vec2(size.width, size.height);
    Layer::setContentSize(size);
}

void LayerColor::updateColor() {
    // Maps bytes to the range 0 to 1: 255 becomes 1 and 51 becomes 0.2.
    const Color4F color(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                        _displayedOpacity / 255.0f);
    for (Color4F& corner : _squareColors) corner = color;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    _customCommand.init(_globalZOrder, transform, flags);
    _drawTransform = transform;
    _drawFlags = flags;
    renderer->addCommand(&_customCommand);

    // The corners are transformed here by the node's model-view matrix, and onDraw hands over the
    // results. Queuing the command first does no harm, as long as this loop ends before the
    // renderer runs it.
    for (int i = 0; i < 4; ++i) {
        Vec4 corner(_squareVertices[i].x, _squareVertices[i].y, _positionZ, 1);
        _modelViewTransform.transformVector(&corner);
        // Divides by w to get back to plain coordinates; an affine transform leaves w at 1.
        _noMVPVertices[i] = Vec3(corner.x / corner.w, corner.y / corner.w, corner.z / corner.w);
    }
}

void LayerColor::onDraw(const Mat4& transform, uint32_t) {
    GLProgram* program = getGLProgram();
    program->use();
    program->setUniformsForBuiltins(transform);

    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    // The pointers below are client addresses, which GL takes as such only while no array buffer
    // is bound. A stride of 0 means tightly packed, so the element types must hold nothing but
    // their floats.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _noMVPVertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, _squareColors);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    // As a strip, the four corners make two triangles sharing the edge between corners 1 and 2.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(4);
}

// ---- LayerGradient

LayerGradient* LayerGradient::create() {
    return createWith(new (std::nothrow) LayerGradient(), &LayerGradient::init);
}

bool LayerGradient::init() {
    return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), Vec2(0, -1));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector) {
    // The gradient's fields are filled in before the base init, because that runs updateColor,
    // which needs them.
    _endColor = Color3B(end.r, end.g, end.b);
    _endOpacity = end.a;
    _startOpacity = start.a;
    _alongVector = vector;
    _compressedInterpolation = true;
    // The start alpha is kept in _startOpacity and the node begins fully opaque. The node's
    // opacity can then fade both ends together without losing their own alphas.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

std::string LayerGradient::getDescription() const {
    return stringFormat("<LayerGradient | Tag = %d>", _tag);
}

void LayerGradient::setEndColor(const Color3B& color) {
    _endColor = color;
    // Recomputed at once, because drawing sends the corner colours as they stand.
    updateColor();
}

void LayerGradient::setVector(const Vec2& vector) {
    _alongVector = vector;
    updateColor();
}

void LayerGradient::updateColor() {
    // Writes the flat start colour first. A zero vector has no direction to blend along, so the
    // early return below leaves that colour in place.
    LayerColor::updateColor();

    const float h = _alongVector.length();
    if (h == 0) return;

    constexpr float kSqrt2 = 1.4142135f;
    Vec2 u(_alongVector.x / h, _alongVector.y / h);
    // Stretched so that a diagonal reaches the corners fully.
    if (_compressedInterpolation) {
        // Scales the direction until |x| + |y| is the square root of 2. Straight down, (0, -1)
        // becomes (0, -1.414) and the weights below run the full way from 0 to 1; unstretched they
        // would run from about 0.146 to 0.854. An exact diagonal keeps its length.
        const float stretch = 1.0f / (std::fabs(u.x) + std::fabs(u.y));
        u = u * (stretch * kSqrt2);
    }

    const float opacity = _displayedOpacity / 255.0f;
    // Each end's alpha is its own opacity scaled by the node's: a displayed opacity of 51 with a
    // start opacity of 102 gives 0.2 * 0.4 = 0.08.
    const Color4F start(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                        opacity * _startOpacity / 255.0f);
    const Color4F end(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f,
                      opacity * _endOpacity / 255.0f);

    constexpr float kTwiceSqrt2 = 2.828427f;
    // The share of the start colour at each corner, in the order of _squareVertices. For the
    // stretched (0, -1.414) the bottom corners get 0 and the top ones 1, so the colour runs from
    // start at the top to end at the bottom.
    const float weights[4] = {
        (kSqrt2 + u.x + u.y) / kTwiceSqrt2,
        (kSqrt2 - u.x + u.y) / kTwiceSqrt2,
        (kSqrt2 + u.x - u.y) / kTwiceSqrt2,
        (kSqrt2 - u.x - u.y) / kTwiceSqrt2,
    };
    for (int i = 0; i < 4; ++i) {
        const float w = weights[i];
        // Blends linearly, alpha included: weight 1 gives the start colour, 0 the end colour and
        // 0.5 the middle.
        _squareColors[i] = Color4F(end.r + (start.r - end.r) * w, end.g + (start.g - end.g) * w,
                                   end.b + (start.b - end.b) * w, end.a + (start.a - end.a) * w);
    }
}

}  // namespace fern
