#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "base/Ref.h"
#include "base/Types.h"
#include "renderer/GLName.h"

namespace fern {

class GLView;

namespace experimental {

// A GL texture or render buffer a frame buffer draws into, of the context current when it is made. The
// wrapped GL object stays its owner's.
class RenderTargetBase : public Ref {
public:
    enum class Type {
        RenderBuffer = 0,
        Texture2D = 1,
    };

    // Autoreleased; null when allocation fails.
    static RenderTargetBase* create(Type type, GLuint name);

    Type getType() const { return _type; }
    // The texture name for the texture kind, the render buffer name for the other; 0 under another
    // context than the one it was made in.
    GLuint getName() const { return _name.get(); }

private:
    RenderTargetBase(Type type, GLuint name);

    Type _type;
    GLName _name;
};

// A GL frame buffer with the values it is cleared with. The default one wraps the frame buffer of the GL
// view; every frame buffer alive is cleared once per frame. A frame buffer of a context that is no longer
// current is neither bound nor cleared: under another context its name is another's.
class FrameBuffer : public Ref {
public:
    // The default frame buffer: the one bound now, made (autoreleased) on the first request with a view,
    // and made anew for a view of another context; null without one. Whoever keeps it retains it.
    static FrameBuffer* getOrCreateDefaultFBO(GLView* view);
    static void applyDefaultFBO();
    // Clears every frame buffer alive; the director calls it once per frame before drawing.
    static void clearAllFBOs();

    // An off-screen frame buffer of its own GL object, `width` x `height` pixels; `fid` orders the cameras
    // drawing into it. Autoreleased; null when allocation fails.
    static FrameBuffer* create(uint8_t fid, unsigned int width, unsigned int height);

    ~FrameBuffer() override;

    // Binds it; the targets of a non-default buffer are attached again after a change.
    void applyFBO();
    // Clears colour, depth and stencil with the buffer's values, then binds the default buffer again.
    void clearFBO();

    // Retained; attached at the next apply.
    void attachRenderTarget(RenderTargetBase* renderTarget);
    void attachDepthStencilTarget(RenderTargetBase* renderTarget);

    void setClearColor(const Color4F& color) { _clearColor = color; }
    void setClearDepth(float depth) { _clearDepth = depth; }
    void setClearStencil(int8_t stencil) { _clearStencil = stencil; }
    // 0 under another context than the one it was made in.
    GLuint getFBO() const { return _fbo.get(); }
    uint8_t getFID() const { return _fid; }
    unsigned int getWidth() const { return _width; }
    unsigned int getHeight() const { return _height; }
    bool isDefault() const { return _isDefault; }

private:
    FrameBuffer();

    // Binds the buffer and attaches its targets when they changed; false, binding nothing, when the buffer
    // is of a context that is not current.
    bool bindAndAttach();

    GLName _fbo{GLName::Kind::FRAMEBUFFER};
    bool _fboBindingDirty = true;
    uint8_t _fid = 0;
    Color4F _clearColor = Color4F::BLACK;
    float _clearDepth = 1;
    int8_t _clearStencil = 0;
    unsigned int _width = 0;
    unsigned int _height = 0;
    RenderTargetBase* _rt = nullptr;
    RenderTargetBase* _rtDepthStencil = nullptr;
    bool _isDefault = false;
};

}  // namespace experimental
}  // namespace fern
