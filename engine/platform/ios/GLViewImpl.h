#pragma once

#include <memory>
#include <string>

#include "platform/GLView.h"

class FernEAGLView;

namespace fern {

// The engine's GL view bound to one platform GL surface view.
class GLViewImpl : public GLView {
public:
    // Wraps a view the caller keeps; frame and design size are its size in pixels.
    static GLViewImpl* createWithEAGLView(FernEAGLView* eaglview);
    // Makes its own full-screen surface view; the name is not kept.
    static GLViewImpl* create(const std::string& viewName);

    // Picks the colour and depth formats of new surface views from the context attributes.
    static void convertAttrs();
    static std::string _pixelFormat;
    static unsigned int _depthFormat;

    bool initWithFullScreen();
    bool initWithRect(const Rect& rect);

    void end() override;
    bool isOpenGLReady() override { return _eaglview != nullptr; }
    void swapBuffers() override;
    void setIMEKeyboardState(bool open) override;
    bool setContentScaleFactor(float contentScaleFactor) override;
    float getContentScaleFactor() const override;
    bool isRetinaDisplay() const override { return getContentScaleFactor() == 2.0f; }
    void* getEAGLView() const override { return _eaglview; }

protected:
    GLViewImpl();
    ~GLViewImpl() override;

private:
    FernEAGLView* _eaglview = nullptr;
    // Set when this view made its surface view itself.
    std::unique_ptr<FernEAGLView> _ownedEAGLView;
};

}  // namespace fern
