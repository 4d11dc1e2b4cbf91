#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <string>

#include "base/Types.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLName.h"
#include "renderer/GroupCommand.h"
#include "renderer/Texture2D.h"
#include "scene/Node.h"

namespace fern {

class Image;
class Sprite;

// A node that owns an off-screen frame buffer whose colour attachment is a texture. Whatever is visited
// between begin and end draws into the texture; a flipped sprite child shows it. Begin and end only queue
// commands: the frame buffer, viewport and matrices are switched when the renderer reaches them, inside a
// render queue of the texture's own.
class RenderTexture : public Node {
public:
    // `width` x `height` points; a depth-stencil format of 0 makes no depth or stencil buffer. Autoreleased;
    // null when the texture or its frame buffer cannot be made.
    static RenderTexture* create(int width, int height,
                                 Texture2D::PixelFormat format = Texture2D::PixelFormat::RGBA8888,
                                 GLuint depthStencilFormat = 0);

    ~RenderTexture() override;

    // Begin and end must pair, during a visit: end pops the render group and the matrices begin pushed.
    virtual void begin();
    // Clears the colour buffer first.
    virtual void beginWithClear(float r, float g, float b, float a);
    // Colour and depth.
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue);
    // Colour, depth and stencil.
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    virtual void end();
    // A begin, a depth clear and an end.
    virtual void clearDepth(float depthValue);
    // At once, on whatever frame buffer is bound: not queued.
    virtual void clearStencil(int stencilValue);
    // The buffers named by `flags` (GL clear bits) are cleared to the given values first.
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                GLbitfield flags);

    // The sprite, and with auto draw the texture's content; other children are drawn only into the texture.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    // With auto draw: every child but the sprite, drawn into the texture after a clear with the clear flags.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;
    using Node::visit;

    // Width and height in points, multiplied by the director's content scale factor for the texture.
    bool initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format,
                                GLuint depthStencilFormat);

    Sprite* getSprite() const { return _sprite; }
    // Retained; the old sprite is released.
    void setSprite(Sprite* sprite);
    bool isAutoDraw() const { return _autoDraw; }
    void setAutoDraw(bool autoDraw) { _autoDraw = autoDraw; }
    bool isKeepMatrix() const { return _keepMatrix; }
    // Begin keeps the current projection instead of fitting it to the texture.
    void setKeepMatrix(bool keepMatrix) { _keepMatrix = keepMatrix; }
    GLbitfield getClearFlags() const { return _clearFlags; }
    void setClearFlags(GLbitfield clearFlags) { _clearFlags = clearFlags; }
    const Color4F& getClearColor() const { return _clearColor; }
    void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
    float getClearDepth() const { return _clearDepth; }
    void setClearDepth(float clearDepth) { _clearDepth = clearDepth; }
    int getClearStencil() const { return _clearStencil; }
    void setClearStencil(int clearStencil) { _clearStencil = clearStencil; }
    // 0 under another context than the one they were made in.
    GLuint getFBO() const { return _FBO.get(); }
    GLuint getDepthRenderBuffer() const { return _depthRenderBuffer.get(); }
    Texture2D* getTexture() const { return _texture; }
    Texture2D::PixelFormat getPixelFormat() const { return _pixelFormat; }
    const Rect& getFullViewport() const { return _fullviewPort; }

protected:
    RenderTexture();

    // Run by the renderer.
    void onBegin();
    void onEnd();
    void onClear();
    void onClearDepth();

    // Multiplies the director's projection by the orthographic fit of the window onto the texture.
    void fitProjectionToTexture();

    bool _keepMatrix = false;
    Rect _rtTextureRect;
    Rect _fullRect;
    Rect _fullviewPort;
    // Under another context than the one they were made in, the passes into them are not drawn.
    GLName _FBO{GLName::Kind::FRAMEBUFFER};
    GLName _depthRenderBuffer{GLName::Kind::RENDERBUFFER};
    GLint _oldFBO = 0;
    Texture2D* _texture = nullptr;      // not retained: the sprite holds it
    Texture2D* _textureCopy = nullptr;  // retained; only on GPUs that need the copy workaround
    Image* _UITextureImage = nullptr;   // owned; nothing here makes one
    Texture2D::PixelFormat _pixelFormat = Texture2D::PixelFormat::RGBA8888;
    GLbitfield _clearFlags = 0;
    Color4F _clearColor = {0, 0, 0, 0};
    float _clearDepth = 0;
    int32_t _clearStencil = 0;
    bool _autoDraw = false;
    Sprite* _sprite = nullptr;  // retained
    GroupCommand _groupCommand;
    CustomCommand _beginWithClearCommand;
    CustomCommand _clearDepthCommand;
    CustomCommand _clearCommand;
    CustomCommand _beginCommand;
    CustomCommand _endCommand;
    CustomCommand _saveToFileCommand;
    // Called after a save to file; nothing here saves.
    std::function<void(RenderTexture*, const std::string&)> _saveFileCallback;
    Mat4 _oldTransMatrix;
    Mat4 _oldProjMatrix;
    Mat4 _transformMatrix;
    Mat4 _projectionMatrix;
};

}  // namespace fern
