#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace host {

// The extension functions of a GL ES context, looked up when the context is made. A function is set
// only when its extension is listed and the lookup finds it; callers test before calling.
struct GLExtensions {
    using Lookup = void* (*)(const char* name);

    // GL_OES_vertex_array_object
    PFNGLGENVERTEXARRAYSOESPROC genVertexArraysOES = nullptr;
    PFNGLBINDVERTEXARRAYOESPROC bindVertexArrayOES = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArraysOES = nullptr;
    // GL_OES_mapbuffer
    PFNGLMAPBUFFEROESPROC mapBufferOES = nullptr;
    PFNGLUNMAPBUFFEROESPROC unmapBufferOES = nullptr;
    // GL_EXT_discard_framebuffer
    PFNGLDISCARDFRAMEBUFFEREXTPROC discardFramebufferEXT = nullptr;
    // Framebuffer blit (core in ES 3, else GL_NV_framebuffer_blit or GL_ANGLE_framebuffer_blit); presents
    // frames to a window.
    PFNGLBLITFRAMEBUFFERNVPROC blitFramebuffer = nullptr;

    bool hasVertexArrayObject() const {
        return genVertexArraysOES && bindVertexArrayOES && deleteVertexArraysOES;
    }
    bool hasMapBuffer() const { return mapBufferOES && unmapBufferOES; }
    bool hasDiscardFramebuffer() const { return discardFramebufferEXT != nullptr; }

    // `extensionList` and `version` as glGetString answers them (null is taken as empty).
    static GLExtensions load(const char* extensionList, const char* version, Lookup lookup);
    // Whether `name` is one of the space-separated names of `extensionList` (whole names only).
    static bool isListed(const char* extensionList, const char* name);
};

}  // namespace host
