/*
 * Switches the current GL context and then brings the renderer's view of it up to date: first the
 * context's serial, then its table of extension entry points.
 */
#include "platform/ios/CurrentGLContext.h"

#include "host/gl/GLContext.h"
#include "platform/GLContextSerial.h"
#include "platform/GLExtensionFunctions.h"

namespace fern {

bool makeGLContextCurrent(host::GLContext* context) {
    const bool made = host::GLContext::setCurrentContext(context);
    GLExtensionFunctions functions;
    // Read back rather than taken from `context`, so a refused switch still publishes the context
    // that is really current. With none current the serial is 0 and the table stays as it was
    // default-constructed.
    const host::GLContext* current = host::GLContext::currentContext();
    GLContextSerial::setCurrent(current ? current->serial() : 0);
    if (current) {
        const host::GLExtensions& found = current->extensions();
        functions.genVertexArraysOES = found.genVertexArraysOES;
        functions.bindVertexArrayOES = found.bindVertexArrayOES;
        functions.deleteVertexArraysOES = found.deleteVertexArraysOES;
        functions.mapBufferOES = found.mapBufferOES;
        functions.unmapBufferOES = found.unmapBufferOES;
    }
    GL::setExtensions(functions);
    return made;
}

}  // namespace fern
