#include "renderer/GLName.h"

#include <cstddef>
#include <unordered_map>

#include "base/ResetRegistry.h"
#include "platform/GLExtensionFunctions.h"
#include "renderer/GLStateCache.h"

namespace fern {

namespace {

// The buffers deleted in one context, each with the count its last deletion made: its generation. A buffer
// the record does not name has the count the record started from.
struct BufferDeletions {
    // Every deletion so far, in any context.
    std::uint64_t count = 0;
    // The context `names` is of, and the count from which on it holds every deletion there.
    std::uint64_t context = 0;
    std::uint64_t since = 0;
    std::unordered_map<GLuint, std::uint64_t> names;
};

BufferDeletions g_bufferDeletions;

// Names are few and used again by GL; a driver that never uses one again would grow the record without
// end, so it starts over past this size.
constexpr std::size_t kMostRecordedDeletions = 4096;

void recordBufferDeletion(GLuint name, std::uint64_t context) {
    BufferDeletions& deletions = g_bufferDeletions;
    if (deletions.context != context || deletions.names.size() >= kMostRecordedDeletions) {
        deletions.names.clear();
        deletions.context = context;
        deletions.since = deletions.count;
    }
    deletions.names[name] = ++deletions.count;
}

// A new process has deleted nothing.
const LaunchStepRegistration s_launchStep(LaunchStep::GL_BUFFER_DELETIONS,
                                          [] { g_bufferDeletions = BufferDeletions(); });

}  // namespace

std::uint64_t GLName::bufferGeneration(GLuint name) {
    const BufferDeletions& record = g_bufferDeletions;
    // Under another context any deletion since may have been of this buffer.
    if (record.context != GLContextSerial::current()) return record.count;
    const auto found = record.names.find(name);
    return found != record.names.end() ? found->second : record.since;
}

std::uint64_t GLName::bufferDeletions() {
    return g_bufferDeletions.count;
}

GLuint GLName::make() {
    reset();
    GLuint name = 0;
    switch (_kind) {
        case Kind::ARRAY_BUFFER:
        case Kind::ELEMENT_ARRAY_BUFFER:
            glGenBuffers(1, &name);
            break;
        case Kind::VERTEX_ARRAY:
            if (GL::extensions().hasVertexArrayObject()) GL::extensions().genVertexArraysOES(1, &name);
            break;
        case Kind::TEXTURE:
            glGenTextures(1, &name);
            break;
        case Kind::FRAMEBUFFER:
            glGenFramebuffers(1, &name);
            break;
        case Kind::RENDERBUFFER:
            glGenRenderbuffers(1, &name);
            break;
        case Kind::PROGRAM:
            name = glCreateProgram();
            break;
        case Kind::VERTEX_SHADER:
            name = glCreateShader(GL_VERTEX_SHADER);
            break;
        case Kind::FRAGMENT_SHADER:
            name = glCreateShader(GL_FRAGMENT_SHADER);
            break;
    }
    _name = name;
    _owned = true;
    _context = GLContextSerial::current();
    return name;
}

void GLName::borrow(GLuint name) {
    reset();
    _name = name;
    _owned = false;
    _context = GLContextSerial::current();
}

void GLName::reset() {
    if (_owned && isCurrent()) {
        switch (_kind) {
            case Kind::ARRAY_BUFFER:
            case Kind::ELEMENT_ARRAY_BUFFER:
                glDeleteBuffers(1, &_name);
                recordBufferDeletion(_name, _context);
                break;
            case Kind::VERTEX_ARRAY:
                GL::deleteVAO(_name);
                break;
            case Kind::TEXTURE:
                GL::deleteTexture(_name);
                break;
            case Kind::FRAMEBUFFER:
                glDeleteFramebuffers(1, &_name);
                break;
            case Kind::RENDERBUFFER:
                glDeleteRenderbuffers(1, &_name);
                break;
            case Kind::PROGRAM:
                GL::deleteProgram(_name);
                break;
            case Kind::VERTEX_SHADER:
            case Kind::FRAGMENT_SHADER:
                glDeleteShader(_name);
                break;
        }
    }
    forget();
}

void GLName::forget() {
    _name = 0;
    _owned = false;
    _context = 0;
}

bool GLName::bind() const {
    if (!isCurrent()) return false;
    switch (_kind) {
        case Kind::ARRAY_BUFFER:
            glBindBuffer(GL_ARRAY_BUFFER, _name);
            return true;
        case Kind::ELEMENT_ARRAY_BUFFER:
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _name);
            return true;
        case Kind::VERTEX_ARRAY:
            GL::bindVAO(_name);
            return true;
        case Kind::TEXTURE:
            GL::bindTexture2D(_name);
            return true;
        case Kind::FRAMEBUFFER:
            glBindFramebuffer(GL_FRAMEBUFFER, _name);
            return true;
        case Kind::RENDERBUFFER:
            glBindRenderbuffer(GL_RENDERBUFFER, _name);
            return true;
        case Kind::PROGRAM:
            GL::useProgram(_name);
            return true;
        case Kind::VERTEX_SHADER:
        case Kind::FRAGMENT_SHADER:
            return false;
    }
    return false;
}

}  // namespace fern
