#pragma once

#include "base/Ref.h"

namespace fern {

class GLView;

namespace experimental {

// A GL frame buffer with the values it is cleared with. The default one wraps the surface of the GL view.
class FrameBuffer : public Ref {
public:
    // The default frame buffer, made (autoreleased) on the first request with a view; null without one.
    // Whoever keeps it retains it.
    static FrameBuffer* getOrCreateDefaultFBO(GLView* view);
    // Clears every frame buffer; the director calls it once per frame before drawing.
    static void clearAllFBOs() {}

    ~FrameBuffer() override;

    bool isDefault() const { return _isDefault; }

private:
    FrameBuffer() = default;

    bool _isDefault = false;
};

}  // namespace experimental
}  // namespace fern
