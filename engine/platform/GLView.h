#pragma once

#include "base/Ref.h"
#include "math/Geometry.h"

namespace fern {

// The window the engine draws into, as the director sees it: its sizes, the frame's input poll and
// present, and the viewport the director asks for.
class GLView : public Ref {
public:
    // Tears the view down.
    virtual void end() = 0;
    // Presents the frame.
    virtual void swapBuffers() = 0;
    // Called at the start of every frame.
    virtual void pollInputEvents() {}

    const Size& getFrameSize() const { return _screenSize; }
    // Sets the frame size and the design resolution size both.
    virtual void setFrameSize(float width, float height);
    const Size& getDesignResolutionSize() const { return _designResolutionSize; }

    // The part of the design canvas that shows on the screen.
    virtual Size getVisibleSize() const { return _designResolutionSize; }
    virtual Vec2 getVisibleOrigin() const { return Vec2::ZERO; }

    // The viewport, in design points, for the cameras to apply when they draw; makes no GL call.
    virtual void setViewPortInPoints(float x, float y, float w, float h) {}

protected:
    GLView() = default;

    Size _screenSize;
    Size _designResolutionSize;
};

}  // namespace fern
