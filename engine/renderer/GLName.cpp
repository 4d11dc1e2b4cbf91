/*
 * Makes, binds and deletes GL objects according to their kind, and keeps a process-wide table of
 * the live buffers made here. Taking a new name first resets the old one, then stamps the new one
 * with the serial of the current context, which later decides whether it may be used. Resetting
 * deletes what is owned and current, and in every case ends in forget, the one place where a
 * single buffer leaves the table. Holders of borrowed buffer names read that table to learn
 * whether their buffer still exists.
 */
#include "renderer/GLName.h"

#include <cstddef>
#include <functional>
#include <unordered_map>

#include "base/ResetRegistry.h"
#include "platform/GLExtensionFunctions.h"
#include "renderer/GLStateCache.h"

namespace fern {

namespace {

// A buffer made through a GLName, by its context and name.
struct BufferKey {
    std::uint64_t context;
    GLuint name;

    bool operator==(const BufferKey& other) const { return context == other.context && name == other.name; }
};

struct BufferKeyHash {
    std::size_t operator()(const BufferKey& key) const {
        // The context fills the upper half and the name the lower, so context 2 with name 5 hashes
        // 0x200000005. Two keys with the same hash are still told apart by operator==.
        return std::hash<std::uint64_t>()((key.context << 32) ^ key.name);
    }
};

// The buffers alive that GLNames made, each with the serial given when it was made: one made again under
// the name of a deleted one has another. An entry goes when its GLName lets go of the buffer, so the table
// is as large as the buffers alive, whatever number were deleted before.
struct LiveBuffers {
    std::unordered_map<BufferKey, std::uint64_t, BufferKeyHash> serials;
    // Incremented before use, so the first serial is 1 and 0 stays free to mean that no buffer was
    // found.
    std::uint64_t lastSerial = 0;
    // Every entry let go of so far, in any context.
    std::uint64_t letGo = 0;
};

LiveBuffers g_liveBuffers;

bool isBuffer(GLName::Kind kind) {
    return kind == GLName::Kind::ARRAY_BUFFER || kind == GLName::Kind::ELEMENT_ARRAY_BUFFER;
}

// A new process has made no buffer.
const LaunchStepRegistration s_launchStep(LaunchStep::GL_LIVE_BUFFERS, [] { g_liveBuffers = LiveBuffers(); });

}  // namespace

std::uint64_t GLName::bufferGeneration(GLuint name) {
    const auto& serials = g_liveBuffers.serials;
    const auto found = serials.find({GLContextSerial::current(), name});
    return found != serials.end() ? found->second : 0;
}

std::uint64_t GLName::bufferDeletions() {
    return g_liveBuffers.letGo;
}

GLuint GLName::make() {
    // Has to run before the members are overwritten, or the object held so far could no longer be
    // deleted.
    reset();
    GLuint name = 0;
    switch (_kind) {
        case Kind::ARRAY_BUFFER:
        case Kind::ELEMENT_ARRAY_BUFFER:
            glGenBuffers(1, &name);
            break;
        case Kind::VERTEX_ARRAY:
            // Without the extension the name stays 0, which isCurrent rejects, so a later bind
            // returns false.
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
    // GL may hand out a deleted number again. If name 7 had serial 3 and is made anew as the ninth
    // buffer, it gets serial 9, and a holder that noted 3 sees the difference.
    if (name != 0 && isBuffer(_kind)) g_liveBuffers.serials[{_context, name}] = ++g_liveBuffers.lastSerial;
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
                break;
            case Kind::VERTEX_ARRAY:
                // Vertex arrays, textures and programs are deleted through the same state cache
                // that bind uses for them, as GL may give their numbers out again.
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
    // Comes last because the deletion above still needs the name, and isCurrent the context.
    forget();
}

void GLName::forget() {
    // The entry is found by the stored context, not the current one, so buffers of an ended
    // context are removed too. This has to happen before the fields below are cleared. Borrowed
    // names skip it, since their entry belongs to the GLName that made them.
    if (_owned && _name != 0 && isBuffer(_kind)) {
        g_liveBuffers.serials.erase({_context, _name});
        ++g_liveBuffers.letGo;
    }
    _name = 0;
    _owned = false;
    _context = 0;
}

bool GLName::bind() const {
    // A name of 0 fails here as well, so this cannot be used to unbind.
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
            // Shaders have no binding point in GL; they are attached to a program instead.
            return false;
    }
    return false;
}

}  // namespace fern
