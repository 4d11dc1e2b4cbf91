#include "renderer/FrameBuffer.h"

namespace fern {
namespace experimental {

namespace {
FrameBuffer* s_defaultFBO = nullptr;
}  // namespace

FrameBuffer* FrameBuffer::getOrCreateDefaultFBO(GLView* view) {
    if (s_defaultFBO || !view) return s_defaultFBO;
    s_defaultFBO = new FrameBuffer();
    s_defaultFBO->_isDefault = true;
    s_defaultFBO->autorelease();
    return s_defaultFBO;
}

FrameBuffer::~FrameBuffer() {
    // The next request makes a new default rather than answering a destroyed one.
    if (s_defaultFBO == this) s_defaultFBO = nullptr;
}

}  // namespace experimental
}  // namespace fern
