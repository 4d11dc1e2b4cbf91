/*
 * Queues drawing into an off-screen texture during the visit and carries it out when the renderer
 * reaches the commands. begin saves the current matrices and opens a render group, clears and
 * children add to that group, and end closes it; onBegin, onClear, onClearDepth and onEnd then do
 * the GL work. The two halves share members only: the saved matrices, the clear values and the
 * command objects. These must therefore stay unchanged, and the object alive, from the queuing
 * until the renderer has run.
 */
#include "scene/RenderTexture.h"

#include <GLES2/gl2ext.h>

#include <cstdlib>
#include <new>

#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"
#include "scene/Camera.h"
#include "scene/Sprite.h"

namespace fern {

namespace {

// GPUs whose drivers need the copy-texture workaround: the clear at the start of a pass falls on a second
// texture, so the real one keeps what was drawn into it before.
bool needsCopyTexture() {
    // Asked when the textures are made and again in each onBegin. The two answers must agree,
    // because onBegin uses _textureCopy without a null test whenever this is true.
    return Configuration::getInstance()->checkForGLExtension("GL_QCOM");
}

// A texture of `pw` x `ph` pixels from the zeroed `buffer`; null when it cannot be made.
Texture2D* makeTexture(const void* buffer, int pw, int ph, Texture2D::PixelFormat format, int w, int h) {
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) return nullptr;
    // The byte count takes four bytes a pixel whatever the format, as the caller's allocation
    // does: 256 x 128 gives 131072. The last argument is the part in use, w x h, which can be
    // smaller than the padded pw x ph. The caller owns the one reference of the result.
    if (!texture->initWithData(buffer, static_cast<ssize_t>(pw) * ph * 4, format, pw, ph, Size(w, h))) {
        texture->release();
        return nullptr;
    }
    return texture;
}

}  // namespace

RenderTexture* RenderTexture::create(int width, int height, Texture2D::PixelFormat format,
                                     GLuint depthStencilFormat) {
    return createWith(new (std::nothrow) RenderTexture(), [&](RenderTexture* renderTexture) {
        return renderTexture->initWithWidthAndHeight(width, height, format, depthStencilFormat);
    });
}

// The commands' functions never change; they are set once here, not at every queuing.
RenderTexture::RenderTexture() {
    // The functions capture this, so they are valid only as long as the object itself. Two
    // commands share onClear but stay separate objects, one for beginWithClear and one for auto
    // draw.
    _beginWithClearCommand.func = [this] { onClear(); };
    _clearDepthCommand.func = [this] { onClearDepth(); };
    _clearCommand.func = [this] { onClear(); };
    _beginCommand.func = [this] { onBegin(); };
    _endCommand.func = [this] { onEnd(); };
}

RenderTexture::~RenderTexture() {
    // _texture is missing here on purpose: its creation reference was given up as soon as the
    // sprite held one.
    if (_sprite) _sprite->release();
    if (_textureCopy) _textureCopy->release();
    if (_UITextureImage) _UITextureImage->release();
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format,
                                           GLuint depthStencilFormat) {
    // These two rectangles are in points, while _fullviewPort is in pixels: 100 x 50 points at a
    // scale of 2 give a viewport of 200 x 100. The casts cut fractions off, so 1 point at a scale
    // of 0.5 becomes 0 pixels and is refused below.
    _rtTextureRect = _fullRect = Rect(0, 0, width, height);
    const float scale = getDirector()->getContentScaleFactor();
    const int w = static_cast<int>(width * scale);
    const int h = static_cast<int>(height * scale);
    _fullviewPort = Rect(0, 0, w, h);
    if (w <= 0 || h <= 0) {
        log("RenderTexture: a texture of %d x %d pixels cannot be made", w, h);
        return false;
    }

    // Read before the new frame buffer is bound, so that the exits after the binding can put the
    // caller's back.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);

    int pw = w;
    int ph = h;
    // Without support for other sizes both sides are rounded up, so 200 x 100 pixels take a 256 x
    // 128 texture. The size in use stays w x h.
    if (!Configuration::getInstance()->supportsNPOT()) {
        pw = static_cast<int>(nextPowerOfTwo(static_cast<uint32_t>(w)));
        ph = static_cast<int>(nextPowerOfTwo(static_cast<uint32_t>(h)));
    }

    // The sides are widened to size_t before they are multiplied, which keeps the product out of
    // int range limits. Each return below this point has to free the buffer.
    void* buffer = std::calloc(static_cast<size_t>(pw) * static_cast<size_t>(ph), 4);
    if (!buffer) return false;

    _pixelFormat = format;
    // A texture GL refuses (too large for the GPU, say) would leave a frame buffer that draws nowhere.
    _texture = makeTexture(buffer, pw, ph, format, w, h);
    if (!_texture) {
        log("RenderTexture: no texture of %d x %d pixels", pw, ph);
        std::free(buffer);
        return false;
    }

    GLint oldRBO = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRBO);

    if (needsCopyTexture()) {
        _textureCopy = makeTexture(buffer, pw, ph, format, w, h);
        if (!_textureCopy) {
            log("RenderTexture: no copy texture of %d x %d pixels", pw, ph);
            // No sprite holds the texture yet, so it is released here, and the member is cleared
            // so that it does not dangle. No frame buffer has been bound at this point, so no
            // binding needs restoring.
            _texture->release();
            _texture = nullptr;
            std::free(buffer);
            return false;
        }
    }

    _FBO.make();
    _FBO.bind();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);

    if (depthStencilFormat != 0) {
        const GLuint depthStencil = _depthRenderBuffer.make();
        _depthRenderBuffer.bind();
        // The storage has the padded size because OpenGL ES 2 wants the attachments of a frame
        // buffer to be equally large.
        glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, pw, ph);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        // In the packed format one render buffer serves as both attachments. With other formats
        // only depth is attached.
        if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        }
    }

    _texture->setAliasTexParameters();

    Sprite* sprite = Sprite::createWithTexture(_texture);
    // The sprite holds the texture from here on.
    _texture->release();
    // Without a sprite the release above dropped the last reference, so the pointer must be
    // cleared. From here on a failure also has to restore both GL bindings.
    if (!sprite) {
        log("RenderTexture: no sprite for the texture");
        _texture = nullptr;
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRBO));
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
        std::free(buffer);
        return false;
    }
    setSprite(sprite);
    // GL puts row 0 of a frame buffer at the bottom, while the sprite's coordinates put v = 0 at
    // its top edge; the flip sets the picture upright.
    _sprite->setFlippedY(true);
    // Set after the sprite was given its texture, since that step picks a blend function of its
    // own.
    _sprite->setBlendFunc(BlendFunc::BLEND_PREMULTIPLIED);

    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRBO));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));

    _autoDraw = false;
    addChild(_sprite);
    std::free(buffer);
    return true;
}

void RenderTexture::setSprite(Sprite* sprite) {
    // Only the member changes. The child list is left alone, which is why initWithWidthAndHeight
    // adds the sprite itself.
    assignRetained(_sprite, sprite);
}

// ---- queuing, during the visit

void RenderTexture::fitProjectionToTexture() {
    // Makes up for the viewport shrinking from window size to texture size. With a window 800
    // pixels wide and a texture of 400 the ratio is 2, the bounds are -0.5 and 0.5, and the matrix
    // scales x by 2, so content keeps its size in pixels instead of being squeezed.
    const Size& textureSize = _texture->getContentSizeInPixels();
    const Size windowSize = getDirector()->getWinSizeInPixels();
    const float widthRatio = windowSize.width / textureSize.width;
    const float heightRatio = windowSize.height / textureSize.height;
    Mat4 fit;
    Mat4::createOrthographicOffCenter(-1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio,
                                      1.0f / heightRatio, -1, 1, &fit);
    getDirector()->multiplyMatrix(MatrixStackType::PROJECTION, fit);
}

void RenderTexture::begin() {
    getDirector()->pushMatrix(MatrixStackType::PROJECTION);
    // Saved before the fit. onBegin loads this matrix and applies the fit itself; saving the
    // fitted one would apply it twice.
    _projectionMatrix = getDirector()->getMatrix(MatrixStackType::PROJECTION);
    getDirector()->pushMatrix(MatrixStackType::MODELVIEW);
    _transformMatrix = getDirector()->getMatrix(MatrixStackType::MODELVIEW);

    if (!_keepMatrix) {
        getDirector()->setProjection(getDirector()->getProjection());
        fitProjectionToTexture();
    }

    Renderer* renderer = getDirector()->getRenderer();
    _groupCommand.init(_globalZOrder);
    // A frame buffer of a context that has ended is nowhere to draw: what is queued for it is not drawn.
    if (!_FBO.isStale()) renderer->addCommand(&_groupCommand);
    // Pushed even when the group was not queued: the commands that follow then collect in a queue
    // that is not drawn, and the popGroup in end still has its partner.
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beginCommand.init(_globalZOrder);
    renderer->addCommand(&_beginCommand);
}

void RenderTexture::end() {
    _endCommand.init(_globalZOrder);
    Renderer* renderer = getDirector()->getRenderer();
    // Queued before the group is popped, so that it lands in the same queue as the begin command
    // and runs before anything outside the group.
    renderer->addCommand(&_endCommand);
    renderer->popGroup();
    getDirector()->popMatrix(MatrixStackType::PROJECTION);
    getDirector()->popMatrix(MatrixStackType::MODELVIEW);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    // The zeros replace the stored depth and stencil values as well, although the flags keep this
    // pass from using them.
    beginWithClear(r, g, b, a, 0, 0, GL_COLOR_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue) {
    beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue) {
    beginWithClear(r, g, b, a, depthValue, stencilValue,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                   GLbitfield flags) {
    // Stored rather than applied, because onClear reads them when the renderer runs. They stay set
    // afterwards, so a later auto draw clears with the same values and flags.
    _clearColor = Color4F(r, g, b, a);
    _clearDepth = depthValue;
    _clearStencil = stencilValue;
    _clearFlags = flags;

    begin();

    // Queued after begin, so the clear falls on the texture and not on the buffer bound before.
    // The caller still has to call end.
    _beginWithClearCommand.init(_globalZOrder);
    getDirector()->getRenderer()->addCommand(&_beginWithClearCommand);
}

void RenderTexture::clearDepth(float depthValue) {
    _clearDepth = depthValue;
    begin();
    // onClearDepth does not look at _clearFlags, so the depth is cleared whatever they say.
    _clearDepthCommand.init(_globalZOrder);
    getDirector()->getRenderer()->addCommand(&_clearDepthCommand);
    end();
}

void RenderTexture::clearStencil(int stencilValue) {
    GLint oldStencil = 0;
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
    // The clear value is global GL state; it is put back below for whoever clears the stencil
    // next.
    glClearStencil(stencilValue);
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearStencil(oldStencil);
}

void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    getDirector()->pushMatrix(MatrixStackType::MODELVIEW);
    getDirector()->loadMatrix(MatrixStackType::MODELVIEW, _modelViewTransform);

    // The sprite is visited by hand because the base class's walk over the children is not used
    // here. That keeps the other children off the screen.
    _sprite->visit(renderer, _modelViewTransform, flags);
    if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);

    getDirector()->popMatrix(MatrixStackType::MODELVIEW);
}

void RenderTexture::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!_autoDraw) return;

    begin();
    // With the flags at their initial 0 this command clears nothing, and drawing adds to what the
    // texture already holds.
    _clearCommand.init(_globalZOrder);
    renderer->addCommand(&_clearCommand);

    sortAllChildren();
    for (Node* child : _children) {
        // The sprite shows this very texture, so drawing it here would read from the texture being
        // written.
        if (child != _sprite) child->visit(renderer, transform, flags);
    }
    end();
}

// ---- executed by the renderer

void RenderTexture::onBegin() {
    // The director's matrices at this moment belong to the pass the renderer is in. They are kept
    // until onEnd, and the ones saved by begin take their place.
    _oldProjMatrix = getDirector()->getMatrix(MatrixStackType::PROJECTION);
    getDirector()->loadMatrix(MatrixStackType::PROJECTION, _projectionMatrix);
    _oldTransMatrix = getDirector()->getMatrix(MatrixStackType::MODELVIEW);
    getDirector()->loadMatrix(MatrixStackType::MODELVIEW, _transformMatrix);

    // Only the fit is applied again here. Setting the director's projection while the renderer draws
    // would move the viewport and tell every listener the projection changed, in the middle of a frame.
    if (!_keepMatrix) fitProjectionToTexture();

    const float viewportWidth = _fullviewPort.size.width;
    const float viewportHeight = _fullviewPort.size.height;
    // Converts an offset in points to pixels. Initialisation sets both rectangles alike, which
    // makes x and y 0.
    const float x = (_fullRect.origin.x - _rtTextureRect.origin.x) * (viewportWidth / _fullRect.size.width);
    const float y = (_fullRect.origin.y - _rtTextureRect.origin.y) * (viewportHeight / _fullRect.size.height);
    glViewport(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(viewportWidth),
               static_cast<GLsizei>(viewportHeight));

    // Read again at execution, since the buffer to return to is the one bound now, not the one
    // bound at creation.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    _FBO.bind();

    if (needsCopyTexture()) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _textureCopy->getName(),
                               0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
    }
}

void RenderTexture::onEnd() {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    // The director sets its viewport first, and the camera's default viewport set after it is the
    // one that remains.
    getDirector()->setViewport();
    const experimental::Viewport& viewport = Camera::_defaultViewport;
    glViewport(static_cast<GLint>(viewport._left), static_cast<GLint>(viewport._bottom),
               static_cast<GLsizei>(viewport._width), static_cast<GLsizei>(viewport._height));
    getDirector()->loadMatrix(MatrixStackType::PROJECTION, _oldProjMatrix);
    getDirector()->loadMatrix(MatrixStackType::MODELVIEW, _oldTransMatrix);
}

void RenderTexture::onClear() {
    GLfloat oldColor[4] = {0, 0, 0, 0};
    GLfloat oldDepth = 0;
    GLint oldStencil = 0;
    // Each old value is read only under its own flag and restored under the same test below, so
    // the zeros above never reach GL.
    if (_clearFlags & GL_COLOR_BUFFER_BIT) {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, oldColor);
        glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    }
    if (_clearFlags & GL_DEPTH_BUFFER_BIT) {
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
        glClearDepthf(_clearDepth);
    }
    if (_clearFlags & GL_STENCIL_BUFFER_BIT) {
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
        glClearStencil(_clearStencil);
    }

    glClear(_clearFlags);

    if (_clearFlags & GL_COLOR_BUFFER_BIT) glClearColor(oldColor[0], oldColor[1], oldColor[2], oldColor[3]);
    if (_clearFlags & GL_DEPTH_BUFFER_BIT) glClearDepthf(oldDepth);
    if (_clearFlags & GL_STENCIL_BUFFER_BIT) glClearStencil(oldStencil);
}

void RenderTexture::onClearDepth() {
    GLfloat oldDepth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
    glClearDepthf(_clearDepth);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepthf(oldDepth);
}

}  // namespace fern
