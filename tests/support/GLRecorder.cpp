/*
 * Stands between the program and the OpenGL ES driver by defining functions under the driver's own
 * names. A call that binds to one of them is noted on the current GLRecorder, if there is one, and
 * passed on to the real function, which driver() looks up at the first call. Tests then query the
 * recorder with count() and trace(). Two functions also change the driver's answer: glGetIntegerv
 * can lower the texture size limit and glGetString can leave out extensions. The current recorder
 * and both of these settings are shared by the whole process and have no locking.
 */
#include "GLRecorder.h"

#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <sstream>
#include <type_traits>

namespace fern_test {

namespace {

// The recorder constructed last, not owned. While it is null, calls still reach the driver but are
// not noted.
GLRecorder* s_current = nullptr;
// Name fragments to hide. They belong to no recorder and stay until showAllExtensions().
std::vector<std::string> s_hiddenExtensions;
// Zero or less means no limit. It outlasts the recorders, so a test that sets it has to set it
// back.
GLint s_maxTextureSizeLimit = 0;

// Gives arguments of every type one form to store and compare. 32-bit integers and floats convert
// exactly; a pointer is kept as its address, so what it points to is not recorded.
template <class T>
double asNumber(T value) {
    if constexpr (std::is_pointer<T>::value) {
        return static_cast<double>(reinterpret_cast<std::uintptr_t>(value));
    } else {
        return static_cast<double>(value);
    }
}

// Notes one call on the active recorder.
struct Note {
    // Points to the caller's text without copying it; the wrappers pass string literals.
    const char* name;
    template <class... T>
    void operator()(T... args) const {
        if (s_current) s_current->add(GLCall{name, {asNumber(args)...}});
    }
};

// RTLD_NEXT searches only the libraries after the one holding this code. An ordinary lookup could
// find the wrapper itself, which would then call itself without end. Some later library must
// define the name, as the wrappers call the result unchecked.
template <class Fn>
Fn driver(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

GLRecorder::GLRecorder() {
    // A newer recorder takes over from an older one, which is not reinstated when the newer one
    // goes.
    s_current = this;
}

GLRecorder::~GLRecorder() {
    // Destroying an older recorder must not switch off a newer one that has taken over.
    if (s_current == this) s_current = nullptr;
}

GLRecorder* GLRecorder::current() {
    return s_current;
}

int GLRecorder::count(const std::string& name) const {
    int n = 0;
    for (const GLCall& call : _calls) n += call.name == name;
    return n;
}

int GLRecorder::count(const std::string& name, std::initializer_list<double> args) const {
    int n = 0;
    for (const GLCall& call : _calls) {
        // The given arguments are a prefix: after glViewport(0, 0, 64, 32), {0, 0} matches and {0,
        // 0, 32} does not. A call with fewer arguments than asked for never matches, which also
        // keeps the index below in range.
        if (call.name != name || call.args.size() < args.size()) continue;
        bool same = true;
        size_t i = 0;
        // Exact comparison of doubles. A call that passed 0.1f is matched by 0.1f but not by 0.1,
        // since the float was widened after rounding.
        for (double arg : args) same = same && call.args[i++] == arg;
        n += same;
    }
    return n;
}

// Lines come in the order of the calls, whatever the order of the names, so a test can check how
// different functions interleave. Enabling GL_BLEND reads "glEnable(3042)".
std::vector<std::string> GLRecorder::trace(std::initializer_list<const char*> names) const {
    std::vector<std::string> lines;
    for (const GLCall& call : _calls) {
        bool wanted = false;
        for (const char* name : names) wanted = wanted || call.name == name;
        if (!wanted) continue;
        std::ostringstream line;
        line << call.name << "(";
        // Numbers have the stream's default six significant digits: 1234567 appears as
        // 1.23457e+06, so large values that differ may look alike here though count() tells them
        // apart.
        for (size_t i = 0; i < call.args.size(); ++i) line << (i ? ", " : "") << call.args[i];
        line << ")";
        lines.push_back(line.str());
    }
    return lines;
}

// Takes effect at the next query of the extension list; a list already handed out does not change.
void GLRecorder::hideExtension(const std::string& fragment) {
    s_hiddenExtensions.push_back(fragment);
}

void GLRecorder::showAllExtensions() {
    s_hiddenExtensions.clear();
}

void GLRecorder::limitMaxTextureSize(int size) {
    s_maxTextureSizeLimit = size;
}

}  // namespace fern_test

using fern_test::driver;
using fern_test::Note;

// Each wrapper notes the call, then hands it to the driver's own entry point.
#define FERN_RECORD_GL(ret, name, params, args)                           \
    extern "C" ret name params {                                          \
        Note{#name} args;                                                 \
        static const auto real = driver<ret(GL_APIENTRY*) params>(#name); \
        return real args;                                                 \
    }

// The last macro argument keeps its parentheses, so the same text serves for both calls: here
// Note{"glActiveTexture"}(texture), then real(texture). Noting comes first, so for functions that
// write through a pointer, such as glGenTextures, the record holds the address and not the names
// produced.
FERN_RECORD_GL(void, glActiveTexture, (GLenum texture), (texture))
FERN_RECORD_GL(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))
FERN_RECORD_GL(void, glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))
FERN_RECORD_GL(void, glUseProgram, (GLuint program), (program))
FERN_RECORD_GL(void, glDeleteProgram, (GLuint program), (program))
FERN_RECORD_GL(void, glLinkProgram, (GLuint program), (program))
FERN_RECORD_GL(void, glEnable, (GLenum cap), (cap))
FERN_RECORD_GL(void, glDisable, (GLenum cap), (cap))
FERN_RECORD_GL(GLboolean, glIsEnabled, (GLenum cap), (cap))
FERN_RECORD_GL(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))
FERN_RECORD_GL(void, glCullFace, (GLenum mode), (mode))
FERN_RECORD_GL(void, glFrontFace, (GLenum mode), (mode))
FERN_RECORD_GL(void, glDepthMask, (GLboolean flag), (flag))
FERN_RECORD_GL(void, glDepthFunc, (GLenum func), (func))
FERN_RECORD_GL(void, glLineWidth, (GLfloat width), (width))
FERN_RECORD_GL(void, glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))
FERN_RECORD_GL(void, glStencilMask, (GLuint mask), (mask))
FERN_RECORD_GL(void, glClear, (GLbitfield mask), (mask))
FERN_RECORD_GL(void, glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))
FERN_RECORD_GL(void, glClearDepthf, (GLfloat d), (d))
FERN_RECORD_GL(void, glClearStencil, (GLint s), (s))
FERN_RECORD_GL(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
FERN_RECORD_GL(void, glGetBooleanv, (GLenum pname, GLboolean* data), (pname, data))
FERN_RECORD_GL(void, glGenTextures, (GLsizei n, GLuint* textures), (n, textures))
FERN_RECORD_GL(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))
FERN_RECORD_GL(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))
FERN_RECORD_GL(void, glTexImage2D,
               (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                GLenum format, GLenum type, const void* pixels),
               (target, level, internalformat, width, height, border, format, type, pixels))
FERN_RECORD_GL(void, glTexSubImage2D,
               (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
                GLenum format, GLenum type, const void* pixels),
               (target, level, xoffset, yoffset, width, height, format, type, pixels))
FERN_RECORD_GL(void, glCompressedTexImage2D,
               (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height,
                GLint border, GLsizei imageSize, const void* data),
               (target, level, internalformat, width, height, border, imageSize, data))
FERN_RECORD_GL(void, glGenBuffers, (GLsizei n, GLuint* buffers), (n, buffers))
FERN_RECORD_GL(void, glDeleteBuffers, (GLsizei n, const GLuint* buffers), (n, buffers))
FERN_RECORD_GL(void, glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data),
               (target, offset, size, data))
FERN_RECORD_GL(void, glBindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer))
FERN_RECORD_GL(void, glBindBuffer, (GLenum target, GLuint buffer), (target, buffer))
FERN_RECORD_GL(void, glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),
               (target, size, data, usage))
FERN_RECORD_GL(void, glEnableVertexAttribArray, (GLuint index), (index))
FERN_RECORD_GL(void, glDisableVertexAttribArray, (GLuint index), (index))
FERN_RECORD_GL(void, glVertexAttribPointer,
               (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                const void* pointer),
               (index, size, type, normalized, stride, pointer))
FERN_RECORD_GL(void, glFinish, (), ())
FERN_RECORD_GL(void, glFlush, (), ())
FERN_RECORD_GL(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
FERN_RECORD_GL(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),
               (mode, count, type, indices))
FERN_RECORD_GL(void, glUniform1i, (GLint location, GLint v0), (location, v0))
FERN_RECORD_GL(void, glUniform1f, (GLint location, GLfloat v0), (location, v0))
FERN_RECORD_GL(void, glUniform2f, (GLint location, GLfloat v0, GLfloat v1), (location, v0, v1))
FERN_RECORD_GL(void, glUniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2),
               (location, v0, v1, v2))
FERN_RECORD_GL(void, glUniform4f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3),
               (location, v0, v1, v2, v3))
FERN_RECORD_GL(void, glUniform1fv, (GLint location, GLsizei count, const GLfloat* value),
               (location, count, value))
FERN_RECORD_GL(void, glUniform2fv, (GLint location, GLsizei count, const GLfloat* value),
               (location, count, value))
FERN_RECORD_GL(void, glUniform3fv, (GLint location, GLsizei count, const GLfloat* value),
               (location, count, value))
FERN_RECORD_GL(void, glUniform4fv, (GLint location, GLsizei count, const GLfloat* value),
               (location, count, value))
FERN_RECORD_GL(void, glUniformMatrix3fv,
               (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),
               (location, count, transpose, value))
FERN_RECORD_GL(void, glUniformMatrix4fv,
               (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),
               (location, count, transpose, value))

// The texture size limit, lowered while a test asks for that.
extern "C" void glGetIntegerv(GLenum pname, GLint* data) {
    // Written out by hand because the answer is changed after the driver's call. The record holds
    // the query and the address, not the value.
    Note{"glGetIntegerv"}(pname, data);
    static const auto real = driver<void(GL_APIENTRY*)(GLenum, GLint*)>("glGetIntegerv");
    real(pname, data);
    // The limit can only lower the answer: with a limit of 2048, a driver's 8192 becomes 2048 and
    // its 1024 stays.
    if (pname == GL_MAX_TEXTURE_SIZE && fern_test::s_maxTextureSizeLimit > 0) {
        *data = std::min(*data, fern_test::s_maxTextureSizeLimit);
    }
}

// The extension list, less what a test hides.
extern "C" const GLubyte* glGetString(GLenum name) {
    // Unlike the other wrappers, this one notes nothing on the recorder.
    static const auto real = driver<const GLubyte*(GL_APIENTRY*)(GLenum)>("glGetString");
    const GLubyte* answer = real(name);
    // Other strings, a null answer and an unfiltered list go back as the driver's own pointer.
    if (name != GL_EXTENSIONS || !answer || fern_test::s_hiddenExtensions.empty()) return answer;
    // Every list handed out stays valid: the configuration keeps the pointer it was given.
    static std::set<std::string> answers;
    std::istringstream names(reinterpret_cast<const char*>(answer));
    std::string kept, extension;
    while (names >> extension) {
        bool hidden = false;
        for (const std::string& fragment : fern_test::s_hiddenExtensions) {
            // A fragment matches anywhere in a name, so one can hide several extensions; an empty
            // one would hide them all.
            hidden = hidden || extension.find(fragment) != std::string::npos;
        }
        // Each name kept is followed by a space, the last one included: hiding "B" in "GL_A GL_B
        // GL_C" leaves "GL_A GL_C ".
        if (!hidden) kept += extension + " ";
    }
    // Elements of a set do not move when others are inserted, which keeps earlier pointers valid.
    // The same filtered list gives the same pointer again, so repeated queries do not add to the
    // set.
    return reinterpret_cast<const GLubyte*>(answers.insert(kept).first->c_str());
}
