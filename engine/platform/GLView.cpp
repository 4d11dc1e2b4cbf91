/*
 * Maps the design canvas onto the frame in pixels and turns the platform's touch reports into
 * engine events. Frame size, design size and policy yield two scales and a viewport rectangle,
 * which the viewport, scissor and touch methods share; until they are computed the scales are 1.
 * Touches go through slots shared by the process: a begin takes a slot, a move finds it by the
 * platform's id, and an end or cancel frees it before the event is dispatched.
 */
#include "platform/GLView.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/LayersAbove.h"
#include "base/ResetRegistry.h"
#include "base/Touch.h"
#include "base/Utils.h"

namespace fern {

GLContextAttrs GLView::_glContextAttrs;

namespace {

constexpr int kMaxTouches = EventTouch::MAX_TOUCHES;

// One set for the whole process: a finger keeps its slot from its start to its end, whichever view
// reports it.
Touch* g_touches[kMaxTouches] = {};
// Bit i is set while slot i is taken. The bits, the slots and the id map describe the same fingers
// and have to change together.
unsigned int g_indexBitsUsed = 0;
std::map<intptr_t, int> g_touchIdReorderMap;

// Takes the lowest free slot and marks it as used: with bits 101 it returns 1 and leaves 111. When
// every slot is taken it returns -1 and changes nothing.
int getUnUsedIndex() {
    for (int i = 0; i < kMaxTouches; ++i) {
        if (!(g_indexBitsUsed & (1u << i))) {
            g_indexBitsUsed |= (1u << i);
            return i;
        }
    }
    return -1;
}

void removeUsedIndexBit(int index) {
    // Shifting by a negative or too large index would be undefined, so such an index is ignored.
    if (index < 0 || index >= kMaxTouches) return;
    g_indexBitsUsed &= ~(1u << index);
}

void dispatch(EventTouch& event, EventTouch::EventCode code, const std::vector<Touch*>& touches) {
    event.setEventCode(code);
    event.setTouches(touches);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace

GLView::GLView() = default;

GLView::~GLView() = default;

void GLView::pollEvents() {
    pollInputEvents();
}

void GLView::setFrameSize(float width, float height) {
    _designResolutionSize = _screenSize = Size(width, height);
}

// While any of the four lengths is not positive, nothing changes; this also keeps zero out of the
// divisions below.
void GLView::updateDesignResolutionSize() {
    if (_screenSize.width <= 0 || _screenSize.height <= 0 || _designResolutionSize.width <= 0 ||
        _designResolutionSize.height <= 0) {
        return;
    }
    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;

    // For a 1920 x 1080 frame and a 960 x 640 canvas the scales start as 2 and 1.6875. NO_BORDER
    // uses 2 for both, SHOW_ALL 1.6875 for both. FIXED_HEIGHT keeps 1.6875 and widens the canvas
    // to 1138; FIXED_WIDTH keeps 2 and makes the canvas 540 high.
    switch (_resolutionPolicy) {
        case ResolutionPolicy::NO_BORDER:
            _scaleX = _scaleY = std::max(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::SHOW_ALL:
            _scaleX = _scaleY = std::min(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            _scaleX = _scaleY;
            // Rounded up so that the canvas does not fall short of the frame: 1920 / 1.6875 is
            // about 1137.8 and becomes 1138.
            _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            _scaleY = _scaleX;
            _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
            break;
        case ResolutionPolicy::EXACT_FIT:
        case ResolutionPolicy::UNKNOWN:
            break;
    }

    // The scaled canvas is centred in the frame. In the example above, SHOW_ALL gives 1620 x 1080
    // at x = 150, which leaves side borders, and NO_BORDER gives 1920 x 1280 at y = -100, which
    // lies partly outside the frame.
    const float viewPortW = _designResolutionSize.width * _scaleX;
    const float viewPortH = _designResolutionSize.height * _scaleY;
    _viewPortRect.setRect((_screenSize.width - viewPortW) / 2, (_screenSize.height - viewPortH) / 2,
                          viewPortW, viewPortH);

    Director* director = Director::getInstance();
    // Handed over only after the switch, because the two FIXED policies change the design size.
    director->_winSizeInPoints = getDesignResolutionSize();
    director->_isStatusLabelUpdated = true;
    director->setGLDefaultValues();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy) {
    if (width == 0.0f || height == 0.0f) return;
    _designResolutionSize.setSize(width, height);
    _resolutionPolicy = resolutionPolicy;
    updateDesignResolutionSize();
}

// Only NO_BORDER pushes part of the canvas out of view: a 1920 x 1080 frame at scale 2 shows 960 x
// 540 of a 960 x 640 canvas, and getVisibleOrigin then gives (0, 50).
Size GLView::getVisibleSize() const {
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    }
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const {
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2,
                    (_designResolutionSize.height - _screenSize.height / _scaleY) / 2);
    }
    return Vec2::ZERO;
}

Rect GLView::getVisibleRect() const {
    return Rect(getVisibleOrigin(), getVisibleSize());
}

void GLView::setViewPortInPoints(float x, float y, float w, float h) {
    layersAbove().setDefaultViewport(x * _scaleX + _viewPortRect.origin.x,
                                     y * _scaleY + _viewPortRect.origin.y, w * _scaleX, h * _scaleY);
}

void GLView::setScissorInPoints(float x, float y, float w, float h) {
    // A box past what an int holds is held at its bound: a clip larger than any screen clips nothing.
    glScissor(toIntClamped(x * _scaleX + _viewPortRect.origin.x),
              toIntClamped(y * _scaleY + _viewPortRect.origin.y), toIntClamped(w * _scaleX),
              toIntClamped(h * _scaleY));
}

bool GLView::isScissorEnabled() {
    return glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
}

// Undoes the mapping of setScissorInPoints, so the box comes back in design points, apart from
// fractions lost to GL's whole pixels.
Rect GLView::getScissorRect() const {
    GLfloat params[4] = {};
    glGetFloatv(GL_SCISSOR_BOX, params);
    return Rect((params[0] - _viewPortRect.origin.x) / _scaleX,
                (params[1] - _viewPortRect.origin.y) / _scaleY, params[2] / _scaleX, params[3] / _scaleY);
}

void GLView::handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    EventTouch touchEvent;
    std::vector<Touch*> touches;
    for (int i = 0; i < num; ++i) {
        // An id that is already down is skipped. The map would keep its first index, so a second
        // slot taken for it would never be freed.
        if (g_touchIdReorderMap.count(ids[i])) continue;
        const int unusedIndex = getUnUsedIndex();
        // Every slot is taken: this finger gets no touch at all.
        if (unusedIndex == -1) continue;

        Touch* touch = g_touches[unusedIndex] = new Touch();
        // Frame pixels become canvas units by the inverse of the viewport mapping: at scale 2 and
        // viewport y -100, pixel 300 becomes (300 + 100) / 2 = 200.
        touch->setTouchInfo(unusedIndex, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY);
        g_touchIdReorderMap.emplace(ids[i], unusedIndex);
        touches.push_back(touch);
    }
    if (touches.empty()) return;
    dispatch(touchEvent, EventTouch::EventCode::BEGAN, touches);
}

void GLView::handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    EventTouch touchEvent;
    std::vector<Touch*> touches;
    for (int i = 0; i < num; ++i) {
        const auto found = g_touchIdReorderMap.find(ids[i]);
        // An id without an entry belongs to a finger that got no slot or has already ended; the
        // other fingers are still handled.
        if (found == g_touchIdReorderMap.end()) continue;
        Touch* touch = g_touches[found->second];
        if (!touch) return;
        touch->setTouchInfo(found->second, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY);
        touches.push_back(touch);
    }
    if (touches.empty()) return;
    dispatch(touchEvent, EventTouch::EventCode::MOVED, touches);
}

void GLView::handleTouchesOfEndOrCancel(EventTouch::EventCode eventCode, int num, const intptr_t ids[],
                                        const float xs[], const float ys[]) {
    EventTouch touchEvent;
    std::vector<Touch*> touches;
    for (int i = 0; i < num; ++i) {
        const auto found = g_touchIdReorderMap.find(ids[i]);
        if (found == g_touchIdReorderMap.end()) continue;
        const int index = found->second;
        Touch* touch = g_touches[index];
        if (!touch) {
            // The touches already taken out of their slots belong to nobody now.
            for (Touch* taken : touches) taken->release();
            return;
        }
        touch->setTouchInfo(index, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY);
        touches.push_back(touch);
        // The slot, its bit and its id are freed before the dispatch, so a begin handled during
        // the event can reuse them. The touch itself stays alive through the pointer collected
        // above.
        g_touches[index] = nullptr;
        removeUsedIndexBit(index);
        g_touchIdReorderMap.erase(found);
    }
    if (touches.empty()) return;
    dispatch(touchEvent, eventCode, touches);
    // Gives up the reference that handleTouchesBegin got from new; whoever keeps a touch beyond
    // this event needs a reference of its own.
    for (Touch* touch : touches) touch->release();
}

namespace {
// A new process has no finger down, every touch slot free, and the context attributes of a view not yet
// asked for.
const LaunchStepRegistration s_launchStep(LaunchStep::GL_VIEW, [] {
    for (Touch*& touch : g_touches) {
        if (touch) touch->release();
        touch = nullptr;
    }
    g_indexBitsUsed = 0;
    g_touchIdReorderMap.clear();
    GLView::setGLContextAttrs(GLContextAttrs{});
});
}  // namespace

void GLView::handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouchesOfEndOrCancel(EventTouch::EventCode::ENDED, num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouchesOfEndOrCancel(EventTouch::EventCode::CANCELLED, num, ids, xs, ys);
}

}  // namespace fern
