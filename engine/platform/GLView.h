#pragma once

#include <cstdint>
#include <string>

#include "base/EventTouch.h"
#include "base/Ref.h"
#include "math/Geometry.h"
#include "math/Vec2.h"

namespace fern {

enum class ResolutionPolicy : int32_t {
    // The canvas is stretched to the frame.
    EXACT_FIT = 0,
    // The canvas covers the frame; parts of it fall outside.
    NO_BORDER = 1,
    // The whole canvas is visible; borders remain.
    SHOW_ALL = 2,
    // The design width follows the screen's aspect.
    FIXED_HEIGHT = 3,
    // The design height follows the screen's aspect.
    FIXED_WIDTH = 4,
    UNKNOWN = 5,
};

struct GLContextAttrs {
    int redBits;
    int greenBits;
    int blueBits;
    int alphaBits;
    int depthBits;
    int stencilBits;
};

// The window the engine draws into, seen from the engine: the frame in pixels, the design canvas and the
// policy that maps one onto the other, and the door through which touches enter the engine. Touch slots
// are shared by the whole process.
class GLView : public Ref {
public:
    ~GLView() override;

    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setIMEKeyboardState(bool open) = 0;
    virtual bool windowShouldClose() { return false; }
    virtual void pollEvents();
    // The director calls it at the start of every frame.
    virtual void pollInputEvents() {}

    virtual const Size& getFrameSize() const { return _screenSize; }
    // Also takes the size as the design size; nothing is recomputed.
    virtual void setFrameSize(float width, float height);
    virtual void setFrameZoomFactor(float zoomFactor) {}
    virtual float getFrameZoomFactor() const { return 1.0f; }
    virtual void setCursorVisible(bool isVisible) {}
    virtual int getRetinaFactor() const { return 1; }
    virtual bool setContentScaleFactor(float scaleFactor) { return false; }
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual bool isRetinaDisplay() const { return false; }
    // The platform object behind the view.
    virtual void* getEAGLView() const { return nullptr; }

    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;

    // A zero width or height is ignored.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy);
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }

    // Stores the pixel rectangle as the cameras' default viewport; no GL call.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    virtual Rect getScissorRect() const;

    virtual void setViewName(const std::string& viewname) { _viewName = viewname; }

    // Parallel arrays of `num` entries: the platform's touch ids and positions in frame pixels, origin
    // top left.
    virtual void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]);

    const Rect& getViewPortRect() const { return _viewPortRect; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }

    static void setGLContextAttrs(const GLContextAttrs& glContextAttrs) { _glContextAttrs = glContextAttrs; }
    static GLContextAttrs _glContextAttrs;

protected:
    GLView();

    void updateDesignResolutionSize();
    void handleTouchesOfEndOrCancel(EventTouch::EventCode eventCode, int num, const intptr_t ids[],
                                    const float xs[], const float ys[]);

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNKNOWN;
};

}  // namespace fern
