/*
 * Arranges child widgets, clips them, paints a background behind them and moves focus among them.
 * Changes to the children, the layout type or the size mark the layout dirty, and visit() arranges
 * the children again before it draws. Clipping queues callbacks around the children; they change
 * GL state only when the renderer runs them, and each pair shares saved state through members. A
 * focus search travels up to parent layouts and down into nested ones, with _isFocusPassing
 * telling a layout that the search has been handed to it.
 */
#include "ui/Layout.h"

#include <cmath>
#include <limits>
#include <new>

#include "base/Director.h"
#include "platform/GLView.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "scene/DrawNode.h"
#include "scene/Layer.h"
#include "ui/LayoutManager.h"
#include "ui/Scale9Sprite.h"

namespace fern {
namespace ui {

// Nesting depth of the stencil clipping being rendered, shared by all layouts: -1 outside any, 0
// in the outermost. The render-time callbacks count it up and down, so it means nothing during
// visit().
int32_t Layout::_stencilLayer = -1;

ObjectFactory::TypeInfo Layout::__Type("Layout", &Layout::createInstance);

namespace {

// Parent transform and content size changes.
constexpr uint32_t kGeometryDirtyFlags = 3;

// Layouts that hold no widget able to take focus hand a search back and forth between them for ever; no
// real tree nests this deep, so a search that does gives up and the focus stays where it is.
constexpr int kMaxFocusSearchDepth = 100;
// Number of Layout::findNextFocusedWidget() calls now nested on the stack, over all layouts
// together.
int s_focusSearchDepth = 0;

// Counts one search level for as long as it lives, so every return path of findNextFocusedWidget()
// gives its level back. It cannot be copied, because a copy would give back a level it never took.
struct FocusSearchDepth {
    FocusSearchDepth() { ++s_focusSearchDepth; }
    ~FocusSearchDepth() { --s_focusSearchDepth; }
    FocusSearchDepth(const FocusSearchDepth&) = delete;
    FocusSearchDepth& operator=(const FocusSearchDepth&) = delete;
};

}  // namespace

Layout* Layout::create() {
    return createWith(new (std::nothrow) Layout(), &Layout::init);
}

Ref* Layout::createInstance() {
    return create();
}

Layout::~Layout() {
    // Gives back the reference that setClippingEnabled() took on the shape.
    if (_clippingStencil) _clippingStencil->release();
}

std::string Layout::getDescription() const {
    return "Layout";
}

bool Layout::init() {
    if (!Widget::init()) return false;
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    // The nearest child is the starting choice; findProperSearchingFunctor() replaces it with
    // nearest or farthest when focus is passed down to the children.
    onPassFocusToChild = [this](FocusDirection direction, Widget* base) {
        return findNearestChildWidgetIndex(direction, base);
    };
    return true;
}

// ---- children

void Layout::addChild(Node* child) {
    if (!child) return;
    addChild(child, child->getLocalZOrder(), child->getTag());
}

void Layout::addChild(Node* child, int localZOrder) {
    if (!child) return;
    addChild(child, localZOrder, child->getTag());
}

void Layout::addChild(Node* child, int localZOrder, int tag) {
    // The parameter is supplied before the child goes in, so a widget is never among the children
    // of a linear or relative layout without one of the matching kind.
    if (auto* widget = dynamic_cast<Widget*>(child)) supplyMissingLayoutParameter(widget);
    Widget::addChild(child, localZOrder, tag);
    _doLayoutDirty = true;
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name) {
    if (auto* widget = dynamic_cast<Widget*>(child)) supplyMissingLayoutParameter(widget);
    Widget::addChild(child, localZOrder, name);
    _doLayoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    _doLayoutDirty = true;
}

void Layout::removeAllChildren() {
    Widget::removeAllChildren();
    _doLayoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
    Widget::removeAllChildrenWithCleanup(cleanup);
    _doLayoutDirty = true;
}

// Looks at the kind of parameter, not just its presence: the cast fails for null and for another
// kind alike. A widget that comes from a relative layout into a vertical one is therefore given a
// fresh linear parameter. An absolute layout needs none and leaves the widget's own alone.
void Layout::supplyMissingLayoutParameter(Widget* widget) {
    if (!widget) return;
    LayoutParameter* parameter = widget->getLayoutParameter();
    switch (_layoutType) {
        case Type::VERTICAL:
        case Type::HORIZONTAL:
            if (!dynamic_cast<LinearLayoutParameter*>(parameter)) {
                widget->setLayoutParameter(LinearLayoutParameter::create());
            }
            break;
        case Type::RELATIVE:
            if (!dynamic_cast<RelativeLayoutParameter*>(parameter)) {
                widget->setLayoutParameter(RelativeLayoutParameter::create());
            }
            break;
        case Type::ABSOLUTE:
            break;
    }
}

// ---- layout

void Layout::setLayoutType(Type type) {
    _layoutType = type;
    for (Node* child : _children) {
        if (auto* widget = dynamic_cast<Widget*>(child)) supplyMissingLayoutParameter(widget);
    }
    _doLayoutDirty = true;
}

void Layout::requestDoLayout() {
    _doLayoutDirty = true;
}

// Arranges the children now instead of at the next visit, for a caller that needs their new places
// straight away.
void Layout::forceDoLayout() {
    requestDoLayout();
    doLayout();
}

// Costs nothing while the layout is not dirty. The children are sorted first because the manager
// reads them through this layout. The flag is cleared last, so requests raised by the manager's
// own moves do not cause another pass.
void Layout::doLayout() {
    if (!_doLayoutDirty) return;
    sortAllChildren();
    if (LayoutManager* manager = createLayoutManager()) manager->doLayout(this);
    _doLayoutDirty = false;
}

// Gives null for an absolute layout; doLayout() then leaves the children where their owner put
// them.
LayoutManager* Layout::createLayoutManager() {
    switch (_layoutType) {
        case Type::VERTICAL:
            return LinearVerticalLayoutManager::create();
        case Type::HORIZONTAL:
            return LinearHorizontalLayoutManager::create();
        case Type::RELATIVE:
            return RelativeLayoutManager::create();
        case Type::ABSOLUTE:
            break;
    }
    return nullptr;
}

Size Layout::getLayoutContentSize() const {
    return getContentSize();
}

const Vector<Node*>& Layout::getLayoutElements() const {
    return getChildren();
}

// ---- clipping switches

void Layout::setClippingEnabled(bool enabled) {
    if (enabled == _clippingEnabled) return;
    _clippingEnabled = enabled;
    if (_clippingType != ClippingType::STENCIL) return;
    if (enabled) {
        _clippingStencil = DrawNode::create();
        if (!_clippingStencil) return;
        // A running layout has already had its onEnter(), so a shape made now has to be entered
        // here.
        if (_running) _clippingStencil->onEnter();
        // The shape is not a child and no child list keeps it alive. The layout holds this
        // reference until clipping is switched off or the layout is destroyed.
        _clippingStencil->retain();
        // Draws the first shape. _clippingEnabled must be set by now, since the call does nothing
        // without it.
        setStencilClippingSize(_contentSize);
    } else if (_clippingStencil) {
        if (_running) _clippingStencil->onExit();
        _clippingStencil->release();
        _clippingStencil = nullptr;
    }
}

// Clipping is switched off under the old type and on again under the new one. Going from stencil
// to scissor thus releases the shape, and going back makes a new one; changing the type alone
// would leave the shape out of step with it.
void Layout::setClippingType(ClippingType type) {
    if (type == _clippingType) return;
    const bool clipping = _clippingEnabled;
    setClippingEnabled(false);
    _clippingType = type;
    setClippingEnabled(clipping);
}

void Layout::setStencilClippingSize(const Size& size) {
    if (!_clippingEnabled || _clippingType != ClippingType::STENCIL || !_clippingStencil) return;
    const Vec2 corners[4] = {Vec2(0, 0), Vec2(size.width, 0), Vec2(size.width, size.height),
                             Vec2(0, size.height)};
    const Color4F green(0, 1, 0, 1);
    // The polygon of the former size has to go first, or both would mark the stencil and a layout
    // that shrank would still clip to its old bounds.
    _clippingStencil->clear();
    // The green never reaches the screen: the shape is drawn under the GL_NEVER test set in
    // onBeforeVisitStencil(), so its fragments leave only their stencil bit behind.
    _clippingStencil->drawPolygon(corners, 4, green, 0, green);
}

// Gives the layout's rectangle in world space, cut down to that of a clipping ancestor, and keeps
// it until _clippingRectDirty is set. The ancestor's rectangle comes from this same method and so
// is already cut by its own ancestors; one intersection is enough.
const Rect& Layout::getClippingRect() {
    if (!_clippingRectDirty) return _clippingRect;

    // The node's origin is its lower-left corner: the anchor is already part of the transform.
    const Vec2 world = convertToWorldSpace(Vec2::ZERO);
    const AffineTransform t = getNodeToWorldAffineTransform();
    // For an unrotated layout, a and d are its world scale: 100 points at scale 2 give a scissor
    // width of 200.
    const float scissorWidth = _contentSize.width * t.a;
    const float scissorHeight = _contentSize.height * t.d;

    for (Node* parent = _parent; auto* layout = dynamic_cast<Layout*>(parent); parent = parent->getParent()) {
        if (layout->isClippingEnabled()) {
            _clippingParent = layout;
            break;
        }
    }

    if (!_clippingParent) {
        _clippingRect = Rect(world.x, world.y, scissorWidth, scissorHeight);
    } else {
        const Rect parentRect = _clippingParent->getClippingRect();
        float x = world.x;
        float width = scissorWidth;
        // Each edge that sticks out shortens the span. With the layout at 10 to 110 and the parent
        // at 30 to 100, leftOffset is -20, giving x = 30 and width 80; rightOffset is 10, giving
        // width 70, which is the parent's span.
        const float leftOffset = world.x - parentRect.origin.x;
        if (leftOffset < 0) {
            x = parentRect.origin.x;
            width += leftOffset;
        }
        const float rightOffset = (world.x + scissorWidth) - (parentRect.origin.x + parentRect.size.width);
        if (rightOffset > 0) width -= rightOffset;

        float y = world.y;
        float height = scissorHeight;
        const float topOffset = (world.y + scissorHeight) - (parentRect.origin.y + parentRect.size.height);
        if (topOffset > 0) height -= topOffset;
        const float bottomOffset = world.y - parentRect.origin.y;
        if (bottomOffset < 0) {
            y = parentRect.origin.y;
            height += bottomOffset;
        }
        // Without overlap the cuts go below zero: a layout at 0 to 10 against a parent starting at
        // 50 gets 10 - 50 = -40. Clamped to 0, the rectangle lets nothing through.
        if (width < 0) width = 0;
        if (height < 0) height = 0;
        _clippingRect = Rect(x, y, width, height);
    }
    _clippingRectDirty = false;
    return _clippingRect;
}

// ---- visiting

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    // Renderers and children are brought up to date before anything is queued, so a change made
    // since the last frame shows in this one.
    adaptRenderers();
    doLayout();
    if (!_clippingEnabled) {
        ProtectedNode::visit(renderer, parentTransform, parentFlags);
        return;
    }
    switch (_clippingType) {
        case ClippingType::STENCIL:
            stencilClippingVisit(renderer, parentTransform, parentFlags);
            break;
        case ClippingType::SCISSOR:
            scissorClippingVisit(renderer, parentTransform, parentFlags);
            break;
    }
}

// Queues, in this order, the stencil set-up, the shape, the switch to testing, the children and
// the restoring of GL state. The order is the whole mechanism: children queued before the switch
// would be drawn while every fragment fails.
void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    getDirector()->pushMatrix(MatrixStackType::MODELVIEW);
    getDirector()->loadMatrix(MatrixStackType::MODELVIEW, _modelViewTransform);

    // The stencil steps, the shape and the children stay together in one nested queue.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    // The commands are members and their callbacks capture this, so the layout has to stay alive
    // until the renderer has run the queue. Nothing in onBeforeVisitStencil() happens during this
    // visit.
    _beforeVisitCmdStencil.init(_globalZOrder);
    _beforeVisitCmdStencil.func = [this] { onBeforeVisitStencil(); };
    renderer->addCommand(&_beforeVisitCmdStencil);

    // The shape is in no child list, so it is visited by hand, with the layout's own transform as
    // its parent's; that keeps it exactly over the layout.
    _clippingStencil->visit(renderer, _modelViewTransform, flags);

    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [this] { onAfterDrawStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    visitBothLists(renderer, flags);

    _afterVisitCmdStencil.init(_globalZOrder);
    _afterVisitCmdStencil.func = [this] { onAfterVisitStencil(); };
    renderer->addCommand(&_afterVisitCmdStencil);

    // Closes the group opened above; without it, nodes visited later would be queued inside this
    // layout's group.
    renderer->popGroup();
    getDirector()->popMatrix(MatrixStackType::MODELVIEW);
}

// Opens no group of its own: the callbacks go into the current queue just before and just after
// what the layout and its children add.
void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // A move of the layout itself counts as well as one of its parents: its rectangle moves with it.
    if ((parentFlags & kGeometryDirtyFlags) || _transformUpdated || _contentSizeDirty) {
        // Only marks the rectangle; it is worked out again when onBeforeVisitScissor() asks for it
        // at render time.
        _clippingRectDirty = true;
    }
    _beforeVisitCmdScissor.init(_globalZOrder);
    _beforeVisitCmdScissor.func = [this] { onBeforeVisitScissor(); };
    renderer->addCommand(&_beforeVisitCmdScissor);

    ProtectedNode::visit(renderer, parentTransform, parentFlags);

    _afterVisitCmdScissor.init(_globalZOrder);
    _afterVisitCmdScissor.func = [this] { onAfterVisitScissor(); };
    renderer->addCommand(&_afterVisitCmdScissor);
}

// ---- render-time steps

void Layout::onBeforeVisitStencil() {
    ++_stencilLayer;
    // Each layer has one stencil bit. Layer 2 gets mask 4, and _mask_layer_le becomes 4 | 3 = 7,
    // the bits of layers 0, 1 and 2. The modulo keeps the shift inside the 32 bits of the type.
    const GLuint mask = 1u << (static_cast<uint32_t>(_stencilLayer) % 32u);
    _mask_layer_le = mask | (mask - 1);

    // From here on the current stencil state is saved for onAfterVisitStencil(). Inside another
    // stencil layout this is that layout's test, which must be back in force for the siblings
    // drawn after this one.
    _currentStencilEnabled = glIsEnabled(GL_STENCIL_TEST);
    GLint value = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &value);
    // GL writes signed integers, while most of these fields are unsigned; hence the detour through
    // value.
    _currentStencilWriteMask = static_cast<GLuint>(value);
    glGetIntegerv(GL_STENCIL_FUNC, &value);
    _currentStencilFunc = static_cast<GLenum>(value);
    glGetIntegerv(GL_STENCIL_REF, &_currentStencilRef);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &value);
    _currentStencilValueMask = static_cast<GLuint>(value);
    glGetIntegerv(GL_STENCIL_FAIL, &value);
    _currentStencilFail = static_cast<GLenum>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &value);
    _currentStencilPassDepthFail = static_cast<GLenum>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &value);
    _currentStencilPassDepthPass = static_cast<GLenum>(value);

    glEnable(GL_STENCIL_TEST);
    // Only this layer's bit can be written, so clearing and drawing here leave the bits of the
    // enclosing layers as they are.
    glStencilMask(mask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &_currentDepthWriteMask);
    // Neither the quad nor the shape may leave depth values, which could hide the children drawn
    // next. The default state block is told as well, so that its record agrees with GL.
    glDepthMask(GL_FALSE);
    if (auto* defaultState = RenderState::StateBlock::_defaultState) defaultState->setDepthWrite(false);

    // Clear this layer's bit everywhere, then let the shape drawn next set it where it covers.
    glStencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
    // Under GL_NEVER every fragment fails, so the first operation is the one applied and no colour
    // is written. GL_ZERO clears the bit here; the GL_REPLACE set below writes the reference
    // value, whose only bit is this layer's.
    glStencilOp(GL_ZERO, GL_KEEP, GL_KEEP);
    drawFullScreenQuadClearStencil();
    glStencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
    glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
}

void Layout::onAfterDrawStencil() {
    // Depth writing returns to its saved setting before the children are drawn, as they may rely
    // on it.
    glDepthMask(_currentDepthWriteMask);
    if (auto* defaultState = RenderState::StateBlock::_defaultState) {
        defaultState->setDepthWrite(_currentDepthWriteMask != GL_FALSE);
    }
    // Children draw where this layer's bit and every enclosing layer's bit are set.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(_mask_layer_le), _mask_layer_le);
    // Children are tested against the stencil but leave it unchanged. In layer 1 the test is
    // (stencil & 3) == 3: a pixel inside this shape but outside the enclosing one holds 2 in those
    // bits and is rejected.
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void Layout::onAfterVisitStencil() {
    glStencilFunc(_currentStencilFunc, _currentStencilRef, _currentStencilValueMask);
    glStencilOp(_currentStencilFail, _currentStencilPassDepthFail, _currentStencilPassDepthPass);
    glStencilMask(_currentStencilWriteMask);
    // The test stays on when it was on before, since an enclosing layout still clips with it.
    if (!_currentStencilEnabled) glDisable(GL_STENCIL_TEST);
    // The next sibling can now use the same layer. Its bit may still be set in the buffer, which
    // is why onBeforeVisitStencil() clears it first.
    --_stencilLayer;
}

void Layout::drawFullScreenQuadClearStencil() {
    Director* director = Director::getInstance();
    // With both matrices set to identity, the corners at -1 and 1 are clip-space corners, so the
    // quad covers the whole viewport wherever the layout stands.
    director->pushMatrix(MatrixStackType::MODELVIEW);
    director->loadIdentityMatrix(MatrixStackType::MODELVIEW);
    director->pushMatrix(MatrixStackType::PROJECTION);
    director->loadIdentityMatrix(MatrixStackType::PROJECTION);

    static const GLfloat vertices[] = {-1, -1, 1, -1, 1, 1, -1, 1};
    static const GLfloat white[] = {1, 1, 1, 1};
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::ShaderName::POSITION_U_COLOR);
    // Without the program nothing is drawn, but the matrices are still popped below.
    if (program) {
        const GLint colorLocation = program->getUniformLocation("u_color");
        program->use();
        program->setUniformsForBuiltins();
        program->setUniformLocationWith4fv(colorLocation, white, 1);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
        // The vertices live in client memory: no buffer may be bound while they are read.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        // This draw call does not go through a render command, so it is added to the renderer's
        // statistics by hand.
        Renderer* renderer = director->getRenderer();
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    }

    director->popMatrix(MatrixStackType::PROJECTION);
    director->popMatrix(MatrixStackType::MODELVIEW);
}

void Layout::onBeforeVisitScissor() {
    GLView* glView = Director::getInstance()->getOpenGLView();
    _scissorOldState = glView->isScissorEnabled();
    if (!_scissorOldState) glEnable(GL_SCISSOR_TEST);
    // Evaluated at render time, after the whole visit, and cached until the layout is marked dirty
    // again.
    const Rect& clippingRect = getClippingRect();
    // The view's present box is kept for onAfterVisitScissor() before it is replaced; when it
    // equals the new one, the GL call is spared.
    _clippingOldRect = glView->getScissorRect();
    if (!clippingRect.equals(_clippingOldRect)) {
        glView->setScissorInPoints(clippingRect.origin.x, clippingRect.origin.y, clippingRect.size.width,
                                   clippingRect.size.height);
    }
}

// If the scissor test was already on, an enclosing user needs its own box back. If it was off,
// turning it off again is enough, because the box has no effect without the test.
void Layout::onAfterVisitScissor() {
    if (_scissorOldState) {
        if (!_clippingOldRect.equals(_clippingRect)) {
            GLView* glView = Director::getInstance()->getOpenGLView();
            glView->setScissorInPoints(_clippingOldRect.origin.x, _clippingOldRect.origin.y,
                                       _clippingOldRect.size.width, _clippingOldRect.size.height);
        }
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// ---- background colour

void Layout::setBackGroundColorType(BackGroundColorType type) {
    if (type == _colorType) return;
    // The renderer of the old type is taken down first, and its pointer nulled, because the colour
    // setters and onSizeChanged() read a null pointer as no renderer. The second switch then
    // builds the new one from the stored values.
    switch (_colorType) {
        case BackGroundColorType::NONE:
            if (_colorRender) {
                removeProtectedChild(_colorRender, true);
                _colorRender = nullptr;
            }
            if (_gradientRender) {
                removeProtectedChild(_gradientRender, true);
                _gradientRender = nullptr;
            }
            break;
        case BackGroundColorType::SOLID:
            if (_colorRender) {
                removeProtectedChild(_colorRender, true);
                _colorRender = nullptr;
            }
            break;
        case BackGroundColorType::GRADIENT:
            if (_gradientRender) {
                removeProtectedChild(_gradientRender, true);
                _gradientRender = nullptr;
            }
            break;
    }
    _colorType = type;
    switch (_colorType) {
        case BackGroundColorType::SOLID:
            _colorRender = LayerColor::create();
            if (!_colorRender) break;
            _colorRender->setContentSize(_contentSize);
            _colorRender->setOpacity(_cOpacity);
            _colorRender->setColor(_color);
            // Order -2 places the colour behind the background image, which is added at -1.
            addProtectedChild(_colorRender, -2, -1);
            break;
        case BackGroundColorType::GRADIENT:
            _gradientRender = LayerGradient::create();
            if (!_gradientRender) break;
            _gradientRender->setContentSize(_contentSize);
            _gradientRender->setOpacity(_cOpacity);
            _gradientRender->setStartColor(_gStartColor);
            _gradientRender->setEndColor(_gEndColor);
            _gradientRender->setVector(_alongVector);
            addProtectedChild(_gradientRender, -2, -1);
            break;
        case BackGroundColorType::NONE:
            break;
    }
}

// The colour is kept even while there is no solid renderer; setBackGroundColorType() applies it
// when it makes one. Setting type and colour in either order therefore gives the same result.
void Layout::setBackGroundColor(const Color3B& color) {
    _color = color;
    if (_colorRender) _colorRender->setColor(color);
}

// Concerns the gradient only. Both colours are remembered in the same way and do not touch the
// solid one.
void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor) {
    _gStartColor = startColor;
    if (_gradientRender) _gradientRender->setStartColor(startColor);
    _gEndColor = endColor;
    if (_gradientRender) _gradientRender->setEndColor(endColor);
}

// One opacity serves both kinds of background, so it carries over when the type is switched from
// solid to gradient.
void Layout::setBackGroundColorOpacity(uint8_t opacity) {
    _cOpacity = opacity;
    switch (_colorType) {
        case BackGroundColorType::SOLID:
            if (_colorRender) _colorRender->setOpacity(opacity);
            break;
        case BackGroundColorType::GRADIENT:
            if (_gradientRender) _gradientRender->setOpacity(opacity);
            break;
        case BackGroundColorType::NONE:
            break;
    }
}

void Layout::setBackGroundColorVector(const Vec2& vector) {
    _alongVector = vector;
    if (_gradientRender) _gradientRender->setVector(vector);
}

// ---- background image

void Layout::addBackGroundImage() {
    _backGroundImage = Scale9Sprite::create();
    if (!_backGroundImage) return;
    _backGroundImage->setScale9Enabled(false);
    addProtectedChild(_backGroundImage, -1, -1);
    _backGroundImage->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
}

void Layout::setBackGroundImage(const std::string& fileName, TextureResType texType) {
    // An empty name changes nothing and keeps the present image. Callers can thus pass on the
    // stored name before any image has been chosen.
    if (fileName.empty()) return;
    if (!_backGroundImage) {
        addBackGroundImage();
        if (!_backGroundImage) return;
        // A sprite just made has scale-nine off, whatever was asked for earlier, so the stored
        // setting is applied now.
        _backGroundImage->setScale9Enabled(_backGroundScale9Enabled);
    }
    _backGroundImageFileName = fileName;
    _bgImageTexType = texType;
    switch (texType) {
        case TextureResType::LOCAL:
            _backGroundImage->initWithFile(fileName);
            break;
        case TextureResType::PLIST:
            _backGroundImage->initWithSpriteFrameName(fileName);
            break;
    }
    // Size, position, colour and opacity are applied after the load on each call, since the sprite
    // has just been initialised anew. Without scale-nine the picture keeps its own size and is
    // only placed at the middle.
    if (_backGroundScale9Enabled) _backGroundImage->setPreferredSize(_contentSize);
    _backGroundImage->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
    _backGroundImage->setColor(_backGroundImageColor);
    _backGroundImage->setOpacity(_backGroundImageOpacity);
}

void Layout::setBackGroundImageScale9Enabled(bool enabled) {
    if (enabled == _backGroundScale9Enabled) return;
    _backGroundScale9Enabled = enabled;
    if (!_backGroundImage) {
        // The mode can be set before any image exists: a sprite is made for it, and the stored
        // file name, if there is one, is loaded into it.
        addBackGroundImage();
        if (!_backGroundImage) return;
        setBackGroundImage(_backGroundImageFileName, _bgImageTexType);
    }
    _backGroundImage->setScale9Enabled(enabled);
    if (enabled) _backGroundImage->setPreferredSize(_contentSize);
    // Insets given while scale-nine was off were only stored; switching it on hands them to the
    // sprite.
    setBackGroundImageCapInsets(_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets) {
    _backGroundImageCapInsets = capInsets;
    if (_backGroundScale9Enabled && _backGroundImage) _backGroundImage->setCapInsets(capInsets);
}

// ---- size, lifecycle, cloning

void Layout::onSizeChanged() {
    Widget::onSizeChanged();
    setStencilClippingSize(_contentSize);
    _doLayoutDirty = true;
    _clippingRectDirty = true;
    if (_backGroundImage) {
        _backGroundImage->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
        if (_backGroundScale9Enabled) _backGroundImage->setPreferredSize(_contentSize);
    }
    if (_colorRender) _colorRender->setContentSize(_contentSize);
    if (_gradientRender) _gradientRender->setContentSize(_contentSize);
}

void Layout::onEnter() {
    // When this returns true, nothing below runs, the shape's onEnter() included.
    if (scriptHandledKeepingFlag(kNodeOnEnter)) return;
    Widget::onEnter();
    // The base class does not know the shape, which is no child, so entering and leaving are
    // passed on by hand.
    if (_clippingStencil) _clippingStencil->onEnter();
    // The layout may come in under another parent or at another place than before, so neither the
    // arrangement nor the world rectangle can be carried over.
    _doLayoutDirty = true;
    _clippingRectDirty = true;
}

void Layout::onExit() {
    if (scriptHandledKeepingFlag(kNodeOnExit)) return;
    Widget::onExit();
    if (_clippingStencil) _clippingStencil->onExit();
}

void Layout::setCameraMask(uint16_t mask, bool applyChildren) {
    ProtectedNode::setCameraMask(mask, applyChildren);
    // The shape has to be drawn by the same cameras as the layout, or a camera would test its
    // children against a stencil without the shape.
    if (_clippingStencil) _clippingStencil->setCameraMask(mask, applyChildren);
}

Widget* Layout::createCloneInstance() {
    return Layout::create();
}

// Goes through the setters, so that this layout builds its own image, colour renderer and stencil
// shape instead of sharing the model's. A widget that is not a Layout is ignored.
void Layout::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<Layout*>(widget);
    if (!model) return;
    setBackGroundImageScale9Enabled(model->_backGroundScale9Enabled);
    setBackGroundImage(model->_backGroundImageFileName, model->_bgImageTexType);
    setBackGroundImageCapInsets(model->_backGroundImageCapInsets);
    setBackGroundColorType(model->_colorType);
    setBackGroundColor(model->_color);
    setBackGroundColor(model->_gStartColor, model->_gEndColor);
    setBackGroundColorOpacity(model->_cOpacity);
    setBackGroundColorVector(model->_alongVector);
    setLayoutType(model->_layoutType);
    setClippingEnabled(model->_clippingEnabled);
    // Clipping may have been enabled under this layout's former type just above; the setter
    // rebuilds it for the model's type.
    setClippingType(model->_clippingType);
    // These flags have nothing to build and are copied directly. The child-search functor is left
    // out, because it captures the layout it was made for.
    _loopFocus = model->_loopFocus;
    _passFocusToChild = model->_passFocusToChild;
    _isInterceptTouch = model->_isInterceptTouch;
}

// ---- focus

Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    if (s_focusSearchDepth >= kMaxFocusSearchDepth) return getCurrentFocusedWidget();
    const FocusSearchDepth depth;
    if (_isFocusPassing || isFocused()) {
        auto* parentLayout = dynamic_cast<Layout*>(_parent);
        // Cleared before the search goes on, so that the mark serves for this one call only.
        _isFocusPassing = false;
        if (_passFocusToChild) {
            Widget* next = passFocusToChild(direction, current);
            // A plain widget ends the search. A layout as the answer means no widget was reached
            // inside, so the search goes on in the parent, if there is one.
            if (!next || !dynamic_cast<Layout*>(next) || !parentLayout) return next;
        } else if (!parentLayout) {
            return this;
        }
        parentLayout->_isFocusPassing = true;
        return parentLayout->findNextFocusedWidget(direction, this);
    }

    if (!current) return nullptr;
    if (!current->isFocused() && !dynamic_cast<Layout*>(current)) return current;

    // A column steps its children on UP and DOWN and counts DOWN as forward; LEFT and RIGHT go
    // across it. A row has it the other way round. Absolute and relative layouts have no line to
    // step along, so current is returned.
    bool along = false;
    bool forward = false;
    bool across = false;
    switch (_layoutType) {
        case Type::VERTICAL:
            along = direction == FocusDirection::DOWN || direction == FocusDirection::UP;
            forward = direction == FocusDirection::DOWN;
            across = direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT;
            break;
        case Type::HORIZONTAL:
            along = direction == FocusDirection::RIGHT || direction == FocusDirection::LEFT;
            forward = direction == FocusDirection::RIGHT;
            across = direction == FocusDirection::UP || direction == FocusDirection::DOWN;
            break;
        case Type::ABSOLUTE:
        case Type::RELATIVE:
            return current;
    }
    if (along) {
        return forward ? getNextFocusedWidget(direction, current)
                       : getPreviousFocusedWidget(direction, current);
    }
    if (!across) return current;
    // Going across is worthwhile only if some ancestor can move that way or loops. For a column
    // that is second of three in a row, RIGHT finds index 1, not the last index 2, and the search
    // leaves the column; otherwise current is returned.
    if (!isLastWidgetInContainer(this, direction) || isWidgetAncestorSupportLoopFocus(current, direction)) {
        return Widget::findNextFocusedWidget(direction, this);
    }
    return current;
}

Widget* Layout::passFocusToChild(FocusDirection direction, Widget* current) {
    // Looks at direct children only. Returning the layout itself tells findNextFocusedWidget()
    // that nothing inside can take the focus.
    if (!checkFocusEnabledChild()) return this;
    Widget* previous = getCurrentFocusedWidget();
    // Must come before the index search, since it chooses the functor that the next line calls.
    findProperSearchingFunctor(direction, previous);
    const int index = onPassFocusToChild ? onPassFocusToChild(direction, previous) : 0;
    Widget* widget = getChildWidgetByIndex(index);
    if (auto* layout = dynamic_cast<Layout*>(widget)) {
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    // The event is sent only when a plain widget is reached; while layouts are being entered, the
    // innermost search sends it.
    dispatchFocusEvent(current, widget);
    return widget;
}

// Picks the nearest child when the layout lies ahead in the direction of travel, the farthest when
// it lies behind. Moving RIGHT from x = 10 to a layout at 50 takes the nearest. Moving RIGHT from
// 50 to one at 10 means going round to the start, so the farthest child, the leftmost in a row, is
// taken. Equal centres count as ahead for RIGHT only. Without a base widget the former choice
// stands.
void Layout::findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget) {
    if (!baseWidget) return;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    // A layout holding only layouts has no plain widget to compare with: its own centre stands in.
    Widget* reference = findFirstNonLayoutWidget();
    const Vec2 own = getWorldCenterPoint(reference ? reference : this);
    bool nearest = false;
    switch (direction) {
        case FocusDirection::LEFT:
            nearest = base.x > own.x;
            break;
        case FocusDirection::RIGHT:
            nearest = !(base.x > own.x);
            break;
        case FocusDirection::UP:
            nearest = base.y < own.y;
            break;
        case FocusDirection::DOWN:
            nearest = base.y > own.y;
            break;
        default:
            return;
    }
    if (nearest) {
        onPassFocusToChild = [this](FocusDirection d, Widget* w) {
            return findNearestChildWidgetIndex(d, w);
        };
    } else {
        onPassFocusToChild = [this](FocusDirection d, Widget* w) {
            return findFarthestChildWidgetIndex(d, w);
        };
    }
}

namespace {

bool isKnownDirection(Widget::FocusDirection direction) {
    switch (direction) {
        case Widget::FocusDirection::LEFT:
        case Widget::FocusDirection::RIGHT:
        case Widget::FocusDirection::UP:
        case Widget::FocusDirection::DOWN:
            return true;
    }
    return false;
}

Widget* focusEnabledWidget(Node* node) {
    auto* widget = dynamic_cast<Widget*>(node);
    return widget && widget->isFocusEnabled() ? widget : nullptr;
}

}  // namespace

int Layout::findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget) {
    return findChildWidgetIndex(direction, baseWidget, true);
}

int Layout::findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget) {
    return findChildWidgetIndex(direction, baseWidget, false);
}

int Layout::findChildWidgetIndex(FocusDirection direction, Widget* baseWidget, bool nearest) {
    // With no outside point to measure from, the first child able to take focus is used.
    if (!baseWidget || baseWidget == this) return findFirstFocusEnabledWidgetIndex();
    if (!isKnownDirection(direction)) return 0;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    // The start value loses to any real distance, so the first candidate is always accepted.
    float best = nearest ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
    int found = 0;
    for (size_t i = 0; i < _children.size(); ++i) {
        Widget* widget = focusEnabledWidget(_children.at(i));
        if (!widget) continue;
        auto* layout = dynamic_cast<Layout*>(widget);
        // A nested layout is as far away as its nearest or farthest inner widget. One with nothing
        // to measure returns the same extreme value that best starts with and so is not chosen.
        const float distance = layout ? layout->calculateDistance(baseWidget, nearest)
                                      : (getWorldCenterPoint(widget) - base).length();
        // Ties keep the earlier child.
        if (nearest ? distance < best : distance > best) {
            found = static_cast<int>(i);
            best = distance;
        }
    }
    return found;
}

float Layout::calculateNearestDistance(Widget* baseWidget) {
    return calculateDistance(baseWidget, true);
}

float Layout::calculateFarthestDistance(Widget* baseWidget) {
    return calculateDistance(baseWidget, false);
}

// Searches nested layouts whether or not they can take focus themselves, but counts plain widgets
// only if they can. Distances of 10.2 and 10.9 both become 10.
float Layout::calculateDistance(Widget* baseWidget, bool nearest) {
    const Vec2 base = getWorldCenterPoint(baseWidget);
    float best = nearest ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
    for (Node* child : _children) {
        float distance = 0;
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            distance = layout->calculateDistance(baseWidget, nearest);
        } else if (Widget* widget = focusEnabledWidget(child)) {
            distance = (getWorldCenterPoint(widget) - base).length();
        } else {
            continue;
        }
        // Whole points only: inside a layout, children a fraction apart count as equally far.
        distance = std::trunc(distance);
        if (nearest ? distance < best : distance > best) best = distance;
    }
    return best;
}

// Also returns 0 when no child qualifies, so a caller that cares has to ask
// checkFocusEnabledChild() first.
int Layout::findFirstFocusEnabledWidgetIndex() {
    for (size_t i = 0; i < _children.size(); ++i) {
        if (focusEnabledWidget(_children.at(i))) return static_cast<int>(i);
    }
    return 0;
}

// Starts at the index, passes over children that are not widgets and wraps to the front. With a
// widget at 0 and plain nodes at 1 and 2, index 1 gives the widget at 0. A negative index starts
// at 0; null means there is no widget child at all.
Widget* Layout::getChildWidgetByIndex(long index) const {
    const long count = static_cast<long>(_children.size());
    for (long i = index < 0 ? 0 : index; i < count; ++i) {
        if (auto* widget = dynamic_cast<Widget*>(_children.at(static_cast<size_t>(i)))) return widget;
    }
    for (long i = 0; i < index && i < count; ++i) {
        if (auto* widget = dynamic_cast<Widget*>(_children.at(static_cast<size_t>(i)))) return widget;
    }
    return nullptr;
}

// Goes depth first in child order, and does not ask whether the widget can take focus: it serves
// only as a point to compare with.
Widget* Layout::findFirstNonLayoutWidget() {
    for (Node* child : _children) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            if (Widget* found = layout->findFirstNonLayoutWidget()) return found;
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            return widget;
        }
    }
    return nullptr;
}

bool Layout::checkFocusEnabledChild() const {
    for (Node* child : _children) {
        if (focusEnabledWidget(child)) return true;
    }
    return false;
}

// The result when a search has nowhere to go: a layout is handed back as it is, while for a plain
// widget the present holder of the focus is returned.
Widget* Layout::focusKeptBy(Widget* current) {
    return dynamic_cast<Layout*>(current) ? current : getCurrentFocusedWidget();
}

Widget* Layout::focusOrEnter(Widget* current, Widget* target, FocusDirection direction) {
    if (auto* layout = dynamic_cast<Layout*>(target)) {
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, target);
    return target;
}

// Steps from child to child until one can take the focus. With A, B and C, where B is not
// focus-enabled, going forward from A finds B, makes it current and then reaches C.
Widget* Layout::stepFocus(FocusDirection direction, Widget* current, bool forward) {
    const long count = static_cast<long>(_children.size());
    // Children that are not widgets send the index search round to widgets already passed: past this many
    // steps every child has been looked at, and the search gives up rather than go round for ever.
    for (long steps = 0; steps <= 2 * count + 1; ++steps) {
        const long index = _children.getIndex(current);
        Widget* target = nullptr;
        // True while there is a neighbour on that side. With three children, index 2 has none
        // going forward and index 0 none going back.
        if (forward ? index + 1 < count : index >= 1) {
            target = getChildWidgetByIndex(forward ? index + 1 : index - 1);
            if (!target) return current;
        } else if (_loopFocus) {
            // Looping needs at least one child to land on; without this check the search would
            // circle until its step limit.
            if (!checkFocusEnabledChild()) return focusKeptBy(current);
            target = getChildWidgetByIndex(forward ? 0 : count - 1);
        } else {
            // At the end of a line that does not loop, the search leaves this layout only if an
            // ancestor has somewhere to go or loops in this direction.
            if (!isLastWidgetInContainer(current, direction) ||
                isWidgetAncestorSupportLoopFocus(this, direction)) {
                return Widget::findNextFocusedWidget(direction, this);
            }
            return focusKeptBy(current);
        }
        if (target->isFocusEnabled()) return focusOrEnter(current, target, direction);
        current = target;
    }
    return focusKeptBy(current);
}

Widget* Layout::getNextFocusedWidget(FocusDirection direction, Widget* current) {
    return stepFocus(direction, current, true);
}

Widget* Layout::getPreviousFocusedWidget(FocusDirection direction, Widget* current) {
    return stepFocus(direction, current, false);
}

// Climbs the parents and answers true only if the widget sits at the edge the direction points to
// on every level. A direction across a parent's line does not decide there: for DOWN in a row, the
// row's own place in its parent is checked next. An absolute or relative parent has no edge and
// gives false.
bool Layout::isLastWidgetInContainer(Widget* widget, FocusDirection direction) const {
    for (Widget* child = widget; child;) {
        auto* parent = dynamic_cast<Layout*>(child->getParent());
        if (!parent) return true;
        const long index = parent->getChildren().getIndex(child);
        const long last = static_cast<long>(parent->getChildren().size()) - 1;
        switch (parent->getLayoutType()) {
            case Type::HORIZONTAL:
                if (direction == FocusDirection::LEFT && index != 0) return false;
                if (direction == FocusDirection::RIGHT && index != last) return false;
                if (!isKnownDirection(direction)) return false;
                break;
            case Type::VERTICAL:
                if (direction == FocusDirection::UP && index != 0) return false;
                if (direction == FocusDirection::DOWN && index != last) return false;
                if (!isKnownDirection(direction)) return false;
                break;
            case Type::ABSOLUTE:
            case Type::RELATIVE:
                return false;
        }
        child = parent;
    }
    return true;
}

// Looks for a looping ancestor whose line runs in the given direction. Ancestors that do not loop,
// or that loop along the other axis, are passed over; a looping absolute or relative one ends the
// climb with false.
bool Layout::isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const {
    for (auto* parent = dynamic_cast<Layout*>(widget->getParent()); parent;
         parent = dynamic_cast<Layout*>(parent->getParent())) {
        if (!parent->isLoopFocus()) continue;
        switch (parent->getLayoutType()) {
            case Type::HORIZONTAL:
                if (direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT) return true;
                break;
            case Type::VERTICAL:
                if (direction == FocusDirection::UP || direction == FocusDirection::DOWN) return true;
                break;
            case Type::ABSOLUTE:
            case Type::RELATIVE:
                return false;
        }
    }
    return false;
}

// A layout's centre is taken from the space its children add up to, not from its content size, so
// a large container with few children is measured near them.
Vec2 Layout::getWorldCenterPoint(Widget* widget) const {
    auto* layout = dynamic_cast<Layout*>(widget);
    const Size size = layout ? layout->getLayoutAccumulatedSize() : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

Size Layout::getLayoutAccumulatedSize() const {
    Size size;
    int count = 0;
    for (Node* child : _children) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            const Size inner = layout->getLayoutAccumulatedSize();
            size.width += inner.width;
            size.height += inner.height;
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            ++count;
            const Size& own = widget->getContentSize();
            size.width += own.width;
            size.height += own.height;
            if (LayoutParameter* parameter = widget->getLayoutParameter()) {
                const Margin& margin = parameter->getMargin();
                // Half of both margins together is added: left 10 and right 20 add 15 to the
                // width.
                size.width += (margin.left + margin.right) * 0.5f;
                size.height += (margin.top + margin.bottom) * 0.5f;
            }
        }
    }
    // Without widget children there is no row to take the size of.
    if (count == 0) return size;
    switch (_layoutType) {
        case Type::VERTICAL:
            // The widths were summed although a column's children stand above each other; this
            // brings the sum down to the mean. Three children 90 wide give 270 - 90 * 2 = 90,
            // while the heights stay summed.
            size.width -= size.width / count * (count - 1);
            break;
        case Type::HORIZONTAL:
            // The same for the heights of a row: 40 and 60 give 100 - 50 * 1 = 50.
            size.height -= size.height / count * (count - 1);
            break;
        case Type::ABSOLUTE:
        case Type::RELATIVE:
            break;
    }
    return size;
}

}  // namespace ui
}  // namespace fern
