#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace fern {

// The GL extension entry points the renderer draws with, as the platform side found them for the current
// context. A function is set only when its whole extension is there; callers test before calling.
struct GLExtensionFunctions {
    // GL_OES_vertex_array_object
    PFNGLGENVERTEXARRAYSOESPROC genVertexArraysOES = nullptr;
    PFNGLBINDVERTEXARRAYOESPROC bindVertexArrayOES = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArraysOES = nullptr;
    // GL_OES_mapbuffer
    PFNGLMAPBUFFEROESPROC mapBufferOES = nullptr;
    PFNGLUNMAPBUFFEROESPROC unmapBufferOES = nullptr;

    bool hasVertexArrayObject() const {
        return genVertexArraysOES && bindVertexArrayOES && deleteVertexArraysOES;
    }
    bool hasMapBuffer() const { return mapBufferOES && unmapBufferOES; }
};

namespace GL {

// The extension entry points of the current context; all null without one.
const GLExtensionFunctions& extensions();
// The platform side hands over the entry points of each context it makes current, and an empty table when it
// makes none current.
void setExtensions(const GLExtensionFunctions& functions);

}  // namespace GL
}  // namespace fern
