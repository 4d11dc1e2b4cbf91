#pragma once

#include <memory>
#include <string>

#include "host/View.h"

class FernESRenderer;

namespace host {
class GLContext;
}

// The platform view that hosts OpenGL ES: owns the renderer and its context, presents frames and hands
// the platform's touches to the director's GL view.
class FernEAGLView : public host::View {
public:
    static std::unique_ptr<FernEAGLView> viewWithFrame(const host::Rect& frame);
    static std::unique_ptr<FernEAGLView> viewWithFrame(const host::Rect& frame, const std::string& format);
    static std::unique_ptr<FernEAGLView> viewWithFrame(const host::Rect& frame, const std::string& format,
                                                       unsigned int depth);
    // Null when no OpenGL ES 2 surface can be set up.
    static std::unique_ptr<FernEAGLView> viewWithFrame(const host::Rect& frame, const std::string& format,
                                                       unsigned int depth, bool retained, bool multisampling,
                                                       unsigned int samples);
    ~FernEAGLView() override;

    // Re-creates the colour storage at the layer's size and draws a frame at once, so a resized surface
    // never shows stale content.
    void layoutSubviews() override;
    void swapBuffers();

    // The size in pixels, from whole points.
    int getWidth() const;
    int getHeight() const;

    host::Point convertPointFromViewToSurface(host::Point point) const;
    host::Rect convertRectFromViewToSurface(host::Rect rect) const;

    static unsigned int convertPixelFormat(const std::string& pixelFormat);

    const host::Size& surfaceSize() const { return size_; }
    const std::string& pixelFormat() const { return pixelformat_; }
    unsigned int depthFormat() const { return depthFormat_; }
    host::GLContext* context() const { return context_; }
    bool multiSampling() const { return multiSampling_; }
    void setMultiSampling(bool multiSampling) { multiSampling_ = multiSampling; }

    // The on-screen keyboard's focus.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return firstResponder_; }

    void touchesBegan(const host::TouchSet& touches) override;
    void touchesMoved(const host::TouchSet& touches) override;
    void touchesEnded(const host::TouchSet& touches) override;
    void touchesCancelled(const host::TouchSet& touches) override;

private:
    explicit FernEAGLView(const host::Rect& frame);

    bool initWithFrame(const std::string& format, unsigned int depth, bool retained, bool multisampling,
                       unsigned int samples);
    bool setupSurface();

    std::unique_ptr<FernESRenderer> renderer_;
    host::GLContext* context_ = nullptr;
    std::string pixelformat_;
    unsigned int depthFormat_ = 0;
    bool preserveBackbuffer_ = false;
    host::Size size_;
    bool discardFramebufferSupported_ = false;
    unsigned int requestedSamples_ = 0;
    host::Rect originalRect_;
    bool multiSampling_ = false;
    bool firstResponder_ = false;
};
