/*
 * Moves a container node under a clipped window in answer to touches, scheduled steps and direct
 * calls. One finger drags and two pinch; both paths end in setContentOffset, which places the
 * container and tells the delegate. When a drag's last finger lifts, a scheduled step coasts on
 * with the last move, and relocateContainer then pulls the content back within limits derived from
 * the view size and the container's size, scale and anchor. Two render commands around the
 * children narrow and restore the scissor. initWithViewSize has to succeed first, since many
 * methods use the container without a check.
 */
#include "ui/ScrollView.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Touch.h"
#include "platform/Device.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"

namespace fern {
namespace extension {

namespace {

// How far a finger travels before a touch becomes a drag: 7/160 of an inch.
constexpr float kMoveInch = 7.0f / 160.0f;
// The share of the finger's motion the container follows beyond its limits.
constexpr float kBounceDamping = 0.35f;
// What coasting keeps of its speed from one frame to the next.
constexpr float kDecelerationRate = 0.95f;
// How far beyond its limits the container may coast, as a share of the view.
constexpr float kInsetRatio = 0.2f;
constexpr float kAnimatedScrollDuration = 0.15f;
constexpr size_t kTouchCapacity = 15;

// The mean of the two view scales turns points into pixels, and the DPI turns those into inches.
// At scale 2 and 320 DPI, 7 points give 14 / 320 = 0.04375 inch, which is just the drag threshold.
// Without a GL view the scale counts as 1.
float pointsToInches(float points) {
    GLView* glView = Director::getInstance()->getOpenGLView();
    const float scale = glView ? (glView->getScaleX() + glView->getScaleY()) / 2 : 1.0f;
    return points * scale / static_cast<float>(Device::getDPI());
}

// Scheduling and unscheduling both go through this one selector, so a stop refers to the same
// callback as the start.
ScheduleSelector deaccelerateSelector() {
    return static_cast<ScheduleSelector>(&ScrollView::deaccelerateScrolling);
}

ScheduleSelector animatedScrollSelector() {
    return static_cast<ScheduleSelector>(&ScrollView::performedAnimatedScroll);
}

}  // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return createWith(new (std::nothrow) ScrollView(),
                      [&](ScrollView* view) { return view->initWithViewSize(viewSize, container); });
}

// The callbacks are bound once here; visit only re-initialises and queues the commands. They
// capture this, so the view has to be alive when the renderer runs them.
ScrollView::ScrollView() {
    _beforeDrawCommand.func = [this] { onBeforeDraw(); };
    _afterDrawCommand.func = [this] { onAfterDraw(); };
}

// Balances the retain in initWithViewSize. The pointer is still null when initialisation failed
// before a container was taken.
ScrollView::~ScrollView() {
    if (_container) _container->release();
}

bool ScrollView::init() {
    return initWithViewSize(Size(200, 200), nullptr);
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;

    Node* content = container;
    if (!content) {
        Layer* layer = Layer::create();
        if (!layer) return false;
        // With the anchor at zero and respected, the layer's position is its lower left corner, so
        // its offsets run from view size minus content size up to 0.
        layer->setIgnoreAnchorPointForPosition(false);
        layer->setAnchorPoint(Vec2::ZERO);
        content = layer;
    }
    // Retaining the new container before releasing the old one keeps it alive when both are the
    // same node.
    content->retain();
    if (_container) _container->release();
    _container = content;

    _viewSize = viewSize;
    // Calls the Node version on purpose: this class's override would resize the container instead
    // of the view.
    Node::setContentSize(viewSize);

    setTouchEnabled(true);
    _touches.reserve(kTouchCapacity);
    _delegate = nullptr;
    _bounceable = true;
    _clippingToBounds = true;
    _direction = Direction::BOTH;
    _container->setPosition(Vec2::ZERO);
    _touchLength = 0.0f;
    // _container must already be set here, because addChild compares against it to tell the
    // container, which becomes a direct child, from content, which is passed on to the container.
    addChild(_container);
    // Equal limits hold the zoom at 1 until setMinScale or setMaxScale widens the range.
    _minScale = _maxScale = 1.0f;
    return true;
}

void ScrollView::setTouchEnabled(bool enabled) {
    // The previous listener goes first in both cases, so enabling twice does not leave two of them
    // handling each touch.
    dropListener(_touchListener);
    _touchEnabled = enabled;
    if (enabled) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        holdListener(_touchListener, listener);
    } else {
        // With the listener gone no end or cancel event will arrive to release the held fingers,
        // so their state is cleared here. A _touchMoved left true would make onTouchBegan refuse
        // every later touch.
        _dragging = false;
        _touchMoved = false;
        _touches.clear();
    }
}

void ScrollView::updateTweenAction(float value, const std::string&) {
    setZoomScale(value);
}

Vec2 ScrollView::getContentOffset() const {
    return _container->getPosition();
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimatedScrollDuration);
        return;
    }
    Vec2 position = offset;
    if (!_bounceable) {
        const Vec2 minOffset = minContainerOffset();
        const Vec2 maxOffset = maxContainerOffset();
        position.x = std::max(minOffset.x, std::min(maxOffset.x, position.x));
        position.y = std::max(minOffset.y, std::min(maxOffset.y, position.y));
    }
    _container->setPosition(position);
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

// The action moves the container by itself, without passing through setContentOffset. The
// scheduled selector therefore reports the motion to the delegate each frame, and the callback at
// the end of the sequence stops it.
void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration) {
    auto* move = MoveTo::create(duration, offset);
    auto* done = CallFuncN::create([this](Node* node) { stoppedAnimatedScroll(node); });
    _container->runAction(Sequence::create(move, done, nullptr));
    schedule(animatedScrollSelector());
}

void ScrollView::performedAnimatedScroll(float) {
    // A finger that starts dragging ends these per-frame reports, as the drag sends its own
    // through setContentOffset. The move action itself is not stopped here.
    if (_dragging) {
        unschedule(animatedScrollSelector());
        return;
    }
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

// The last report goes out after the move has finished, so the delegate gets to see the final
// offset.
void ScrollView::stoppedAnimatedScroll(Node*) {
    unschedule(animatedScrollSelector());
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

void ScrollView::setZoomScale(float scale) {
    if (_container->getScaleX() == scale) return;

    const Vec2 viewCentre(_viewSize.width * 0.5f, _viewSize.height * 0.5f);
    // The pinch point is kept in the view's coordinates; both cases work in world coordinates.
    const Vec2 centre = convertToWorldSpace(_touchLength == 0.0f ? viewCentre : _touchPoint);
    // Remembers which container point lies under the centre, so that it can be brought back there
    // after scaling. Take an unscaled view 200 wide at the world origin, with the container at 0
    // and anchored at zero: zooming from 1 to 2 sends the point at 100 to 200, and the container
    // is shifted by 100 - 200 = -100.
    const Vec2 oldCentre = _container->convertToNodeSpace(centre);
    _container->setScale(std::max(_minScale, std::min(_maxScale, scale)));
    const Vec2 newCentre = _container->convertToWorldSpace(oldCentre);

    if (_delegate) _delegate->scrollViewDidZoom(this);
    setContentOffset(_container->getPosition() + (centre - newCentre));
}

float ScrollView::getZoomScale() const {
    return _container->getScaleX();
}

void ScrollView::setContentSize(const Size& size) {
    if (!_container) return;
    _container->setContentSize(size);
    updateInset();
}

// Reports the container's size, not the window's; getViewSize gives the latter. Before a container
// exists it falls back to the node's own size.
const Size& ScrollView::getContentSize() const {
    return _container ? _container->getContentSize() : Node::getContentSize();
}

// The offset at which the container's right and top edges meet those of the view. For a view 200
// wide and a container 400 wide at scale 1, anchor 0 gives 200 - 400 = -200 and anchor 0.5 gives
// 200 - 200 = 0. Scale counts, so zooming changes the limits.
Vec2 ScrollView::minContainerOffset() {
    const Vec2 anchor =
        _container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : _container->getAnchorPoint();
    const Size& size = _container->getContentSize();
    const float width = size.width * _container->getScaleX();
    const float height = size.height * _container->getScaleY();
    return Vec2(_viewSize.width - (1 - anchor.x) * width, _viewSize.height - (1 - anchor.y) * height);
}

// The offset at which the container's left and bottom edges meet those of the view: 0 for anchor
// 0, and 200 for a container 400 wide with anchor 0.5. Content smaller than the view makes this
// less than the minimum.
Vec2 ScrollView::maxContainerOffset() {
    const Vec2 anchor =
        _container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : _container->getAnchorPoint();
    const Size& size = _container->getContentSize();
    return Vec2(anchor.x * size.width * _container->getScaleX(),
                anchor.y * size.height * _container->getScaleY());
}

// For a 200 x 200 view over 200 x 500 content anchored at zero, y scrolls freely from -300 to 0,
// and the margin of 40 lets it coast from -340 to 40.
void ScrollView::updateInset() {
    if (!_container) return;
    const Vec2 margin(_viewSize.width * kInsetRatio, _viewSize.height * kInsetRatio);
    _maxInset = maxContainerOffset() + margin;
    _minInset = minContainerOffset() - margin;
}

// For 100 x 100 content anchored at zero in a 200 x 200 view, the minimum is 100 and the maximum 0
// on both axes. Then x becomes min(max(x, 100), 0) = 0 and y becomes max(min(y, 0), 100) = 100, so
// the content touches the left and top edges. An axis outside the scroll direction keeps its
// value.
void ScrollView::relocateContainer(bool animated) {
    const Vec2 oldPoint = _container->getPosition();
    const Vec2 minOffset = minContainerOffset();
    const Vec2 maxOffset = maxContainerOffset();
    float x = oldPoint.x;
    float y = oldPoint.y;
    // Clamping against the lower limit last for x and the upper last for y puts content smaller than the
    // view at its top left.
    if (_direction == Direction::BOTH || _direction == Direction::HORIZONTAL) {
        x = std::min(std::max(x, minOffset.x), maxOffset.x);
    }
    if (_direction == Direction::BOTH || _direction == Direction::VERTICAL) {
        y = std::max(std::min(y, maxOffset.y), minOffset.y);
    }
    if (x != oldPoint.x || y != oldPoint.y) setContentOffset(Vec2(x, y), animated);
}

Rect ScrollView::getViewRect() {
    Vec2 origin = convertToWorldSpace(Vec2::ZERO);
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    // The world size is the view size times the scales of the view and all its ancestors.
    for (Node* ancestor = _parent; ancestor; ancestor = ancestor->getParent()) {
        scaleX *= ancestor->getScaleX();
        scaleY *= ancestor->getScaleY();
    }
    // A mirrored view still has its rectangle from the lower left corner.
    if (scaleX < 0) {
        // A negative scale makes the rectangle extend to the left of its origin. With the origin
        // at 300, width 200 and scale -1, the origin moves to 100 and the width stays 200.
        origin.x += _viewSize.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0) {
        origin.y += _viewSize.height * scaleY;
        scaleY = -scaleY;
    }
    return Rect(origin.x, origin.y, _viewSize.width * scaleX, _viewSize.height * scaleY);
}

// Looks at the ancestors only; onTouchBegan checks the view's own visibility separately.
bool ScrollView::hasVisibleParents() const {
    for (Node* ancestor = _parent; ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) return false;
    }
    return true;
}

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    if (child != _container) {
        _container->addChild(child, localZOrder, tag);
    } else {
        Layer::addChild(child, localZOrder, tag);
    }
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child != _container) {
        _container->addChild(child, localZOrder, name);
    } else {
        Layer::addChild(child, localZOrder, name);
    }
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    if (!_container) return;
    if (child != _container) {
        _container->removeChild(child, cleanup);
    } else {
        Layer::removeChild(child, cleanup);
    }
}

void ScrollView::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

// Empties the container first, then detaches the container itself from the view.
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    if (_container) _container->removeAllChildrenWithCleanup(cleanup);
    Layer::removeAllChildrenWithCleanup(cleanup);
}

void ScrollView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Leaving before the matrix push keeps the stack balanced.
    if (!isVisible()) return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    getDirector()->pushMatrix(MatrixStackType::MODELVIEW);
    getDirector()->loadMatrix(MatrixStackType::MODELVIEW, _modelViewTransform);

    _beforeDrawCommand.init(_globalZOrder);
    renderer->addCommand(&_beforeDrawCommand);

    // In the stored order: children behind the view, the view, the rest.
    const bool visibleByCamera = isVisitableByVisitingCamera();
    visitChildren(_children, renderer, flags, [&] {
        if (visibleByCamera) draw(renderer, _modelViewTransform, flags);
    });

    _afterDrawCommand.init(_globalZOrder);
    renderer->addCommand(&_afterDrawCommand);

    getDirector()->popMatrix(MatrixStackType::MODELVIEW);
}

void ScrollView::onBeforeDraw() {
    if (!_clippingToBounds) return;
    // Records whether an outer scissor was in force, which tells onAfterDraw to put that rectangle
    // back or to switch the test off.
    _scissorRestored = false;
    const Rect frame = getViewRect();
    GLView* glView = Director::getInstance()->getOpenGLView();
    if (glView->isScissorEnabled()) {
        _scissorRestored = true;
        _parentScissorRect = glView->getScissorRect();
        // Without an overlap the outer scissor stays in force.
        if (frame.intersectsRect(_parentScissorRect)) {
            // Takes the overlap of both rectangles: a view spanning x 0 to 200 inside a scissor
            // spanning 150 to 400 gives x = 150 and width 50.
            const float x = std::max(frame.getMinX(), _parentScissorRect.getMinX());
            const float y = std::max(frame.getMinY(), _parentScissorRect.getMinY());
            const float right = std::min(frame.getMaxX(), _parentScissorRect.getMaxX());
            const float top = std::min(frame.getMaxY(), _parentScissorRect.getMaxY());
            glView->setScissorInPoints(x, y, right - x, top - y);
        }
    } else {
        glEnable(GL_SCISSOR_TEST);
        glView->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    }
}

void ScrollView::onAfterDraw() {
    if (!_clippingToBounds) return;
    if (_scissorRestored) {
        Director::getInstance()->getOpenGLView()->setScissorInPoints(
            _parentScissorRect.origin.x, _parentScissorRect.origin.y, _parentScissorRect.size.width,
            _parentScissorRect.size.height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// Once a drag is under way _touchMoved turns further fingers away, so a pinch can only begin
// before the first finger has passed the threshold.
bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    if (!isVisible() || !hasVisibleParents()) return false;
    // A third finger is still claimed, and then ignored.
    if (_touches.size() >= 3 || _touchMoved || !getViewRect().containsPoint(touch->getLocation())) {
        return false;
    }
    if (std::find(_touches.begin(), _touches.end(), touch) == _touches.end()) _touches.push_back(touch);

    if (_touches.size() == 1) {
        // Starts a possible drag. Zeroing the scroll distance drops speed left from earlier
        // coasting, _dragging makes a running coasting step unschedule itself, and a zero touch
        // length tells setZoomScale that there is no pinch.
        _touchPoint = convertTouchToNodeSpace(touch);
        _touchMoved = false;
        _dragging = true;
        _scrollDistance = Vec2::ZERO;
        _touchLength = 0.0f;
    } else if (_touches.size() == 2) {
        const Vec2 first = convertTouchToNodeSpace(_touches[0]);
        const Vec2 second = convertTouchToNodeSpace(_touches[1]);
        _touchPoint = (first + second) * 0.5f;
        _touchLength = fingerDistanceInContainer();
        _dragging = false;
    }
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (!isVisible()) return;
    if (std::find(_touches.begin(), _touches.end(), touch) == _touches.end()) return;

    if (_touches.size() == 1 && _dragging) {
        const Vec2 newPoint = convertTouchToNodeSpace(touch);
        Vec2 move = newPoint - _touchPoint;
        // Resistance is decided by where the container stood before this move.
        const Vec2 position = _container->getPosition();
        const Vec2 minOffset = minContainerOffset();
        const Vec2 maxOffset = maxContainerOffset();
        const bool outsideX = !(minOffset.x <= position.x && position.x <= maxOffset.x);
        const bool outsideY = !(minOffset.y <= position.y && position.y <= maxOffset.y);
        // Holds the motion before damping, so the drag threshold is the same inside and outside
        // the limits. Beyond them a 10 point move shifts the container by only 3.5.
        float distance = 0.0f;
        switch (_direction) {
            case Direction::VERTICAL:
                distance = move.y;
                if (outsideY) move.y *= kBounceDamping;
                break;
            case Direction::HORIZONTAL:
                distance = move.x;
                if (outsideX) move.x *= kBounceDamping;
                break;
            case Direction::BOTH:
                distance = move.length();
                if (outsideY) move.y *= kBounceDamping;
                if (outsideX) move.x *= kBounceDamping;
                break;
        }

        if (!_touchMoved) {
            // Below the threshold the touch point stays, so the distance counts from first contact.
            if (std::fabs(pointsToInches(distance)) < kMoveInch) return;
            // The move that starts the drag does not move the content.
            move = Vec2::ZERO;
        }
        _touchPoint = newPoint;
        _touchMoved = true;

        if (_direction == Direction::HORIZONTAL) move.y = 0;
        if (_direction == Direction::VERTICAL) move.x = 0;
        // The latest move doubles as the starting speed, in points per frame, when the finger
        // lifts.
        _scrollDistance = move;
        setContentOffset(_container->getPosition() + move);
    } else if (_touches.size() == 2 && !_dragging) {
        setZoomScale(_container->getScaleX() * fingerDistanceInContainer() / _touchLength);
    }
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
    if (!isVisible()) return;
    // Only a drag's last finger leaves the content coasting.
    const bool held = std::find(_touches.begin(), _touches.end(), touch) != _touches.end();
    // Must be decided before releaseTouch clears _touchMoved. Coasting is scheduled even when the
    // last move was zero, because its final step is what brings the content back within the
    // limits.
    if (held && _touches.size() == 1 && _touchMoved) schedule(deaccelerateSelector());
    releaseTouch(touch);
}

void ScrollView::onTouchCancelled(Touch* touch, Event*) {
    if (!isVisible()) return;
    releaseTouch(touch);
}

// Lifting one finger of a pinch leaves _dragging false, so the remaining finger neither scrolls
// nor zooms until it is lifted or joined by another.
void ScrollView::releaseTouch(Touch* touch) {
    auto held = std::find(_touches.begin(), _touches.end(), touch);
    if (held != _touches.end()) _touches.erase(held);
    if (_touches.empty()) {
        _dragging = false;
        _touchMoved = false;
    }
}

// Needs two held touches. Measuring inside the container makes the pinch self-correcting: fingers
// that start 100 apart and spread to 150 raise the scale from 1 to 1.5, after which they again
// measure 100, so holding them still changes nothing more.
float ScrollView::fingerDistanceInContainer() const {
    return (_container->convertTouchToNodeSpace(_touches[0]) -
            _container->convertTouchToNodeSpace(_touches[1]))
        .length();
}

void ScrollView::deaccelerateScrolling(float) {
    // A new drag takes over from coasting. releaseTouch has cleared this flag by the time a fresh
    // coasting run takes its first step.
    if (_dragging) {
        unschedule(deaccelerateSelector());
        return;
    }

    _container->setPosition(_container->getPosition() + _scrollDistance);
    const Vec2 maxInset = _bounceable ? _maxInset : maxContainerOffset();
    const Vec2 minInset = _bounceable ? _minInset : minContainerOffset();
    // Read before setContentOffset, which may clamp the container when bouncing is off, so the
    // tests below see how far the step really went.
    const Vec2 position = _container->getPosition();

    _scrollDistance = _scrollDistance * kDecelerationRate;
    setContentOffset(position);

    // The speed has already decayed for the next frame. Starting at 10 points per frame, it takes
    // 45 steps to fall to 1 or less, covering about 180 points.
    const bool faded = std::fabs(_scrollDistance.x) <= 1 && std::fabs(_scrollDistance.y) <= 1;
    const bool pastY = (_direction == Direction::BOTH || _direction == Direction::VERTICAL) &&
                       (position.y >= maxInset.y || position.y <= minInset.y);
    const bool pastX = (_direction == Direction::BOTH || _direction == Direction::HORIZONTAL) &&
                       (position.x >= maxInset.x || position.x <= minInset.x);
    if (faded || pastY || pastX) {
        unschedule(deaccelerateSelector());
        // Slides back over the animated duration when the content stopped outside its limits, and
        // does nothing when it is already within them.
        relocateContainer(true);
    }
}

}  // namespace extension
}  // namespace fern
