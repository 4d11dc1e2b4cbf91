/*
 * Fills a table of optional GL ES function pointers for one context from its extension string, its
 * version string and a lookup function. A pointer is looked up only behind a listed extension or,
 * for the blit, a high enough version; otherwise it is null. Functions that are useful only as a
 * set are cleared together unless the whole set was found, so testing one of them gives the same
 * answer as testing all.
 */
#include "host/gl/GLExtensions.h"

#include <cstdio>
#include <cstring>

namespace host {

namespace {

// The lookup is skipped for an unlisted extension because GL lookups may return a non-null address
// for a function the context does not support.
template <typename Function>
void find(Function& out, bool listed, GLExtensions::Lookup lookup, const char* name) {
    out = listed ? reinterpret_cast<Function>(lookup(name)) : nullptr;
}

// "OpenGL ES 3.2" gives 3. A null string, or one such as "OpenGL ES-CM 1.1" where the numbers do
// not follow directly, gives 0 and so leaves the blit to the extension list.
int majorVersion(const char* version) {
    int major = 0;
    int minor = 0;
    if (version && std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) == 2) return major;
    return 0;
}

}  // namespace

bool GLExtensions::isListed(const char* extensionList, const char* name) {
    if (!extensionList || !name || !*name) return false;
    const std::size_t length = std::strlen(name);
    // A hit inside a longer name is passed over and the search resumes one character on:
    // "GL_EXT_a" in "GL_EXT_ab GL_EXT_a" hits at 0, fails on the 'b', then matches at 10.
    for (const char* at = std::strstr(extensionList, name); at; at = std::strstr(at + 1, name)) {
        const bool startsWord = at == extensionList || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord) return true;
    }
    return false;
}

GLExtensions GLExtensions::load(const char* extensionList, const char* version, Lookup lookup) {
    GLExtensions ext;
    const bool vao = isListed(extensionList, "GL_OES_vertex_array_object");
    find(ext.genVertexArraysOES, vao, lookup, "glGenVertexArraysOES");
    find(ext.bindVertexArrayOES, vao, lookup, "glBindVertexArrayOES");
    find(ext.deleteVertexArraysOES, vao, lookup, "glDeleteVertexArraysOES");
    const bool mapBuffer = isListed(extensionList, "GL_OES_mapbuffer");
    find(ext.mapBufferOES, mapBuffer, lookup, "glMapBufferOES");
    find(ext.unmapBufferOES, mapBuffer, lookup, "glUnmapBufferOES");
    // Half an extension is no extension.
    if (!ext.hasVertexArrayObject()) {
        ext.genVertexArraysOES = nullptr;
        ext.bindVertexArrayOES = nullptr;
        ext.deleteVertexArraysOES = nullptr;
    }
    if (!ext.hasMapBuffer()) {
        ext.mapBufferOES = nullptr;
        ext.unmapBufferOES = nullptr;
    }
    find(ext.discardFramebufferEXT, isListed(extensionList, "GL_EXT_discard_framebuffer"), lookup,
         "glDiscardFramebufferEXT");
    // The first branch that applies decides the name. If its lookup fails the pointer stays null;
    // the later names are not tried.
    if (majorVersion(version) >= 3) {
        find(ext.blitFramebuffer, true, lookup, "glBlitFramebuffer");
    } else if (isListed(extensionList, "GL_NV_framebuffer_blit")) {
        find(ext.blitFramebuffer, true, lookup, "glBlitFramebufferNV");
    } else {
        find(ext.blitFramebuffer, isListed(extensionList, "GL_ANGLE_framebuffer_blit"), lookup,
             "glBlitFramebufferANGLE");
    }
    return ext;
}

}  // namespace host
