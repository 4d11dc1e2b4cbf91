#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "platform/GLContextSerial.h"

namespace fern {

// A GL object name as the engine holds it: the name, the context it was made in, and how it is bound and
// deleted. Under another context the same number names another object, or none, so there the name reads
// 0, binds nothing and is not deleted; the names of an ended context went with it. Every engine object
// that holds GL names holds them in these, so no use of a name can leave the check out; a draw from GL
// buffers is made through a BufferDraw, which draws only from buffers of the current context.
class GLName {
public:
    enum class Kind : std::uint8_t {
        ARRAY_BUFFER,
        ELEMENT_ARRAY_BUFFER,
        // Through the vertex-array-object extension and the GL state cache.
        VERTEX_ARRAY,
        // Bound on texture unit 0 through the GL state cache.
        TEXTURE,
        FRAMEBUFFER,
        RENDERBUFFER,
        // Used through the GL state cache.
        PROGRAM,
        VERTEX_SHADER,
        FRAGMENT_SHADER,
    };

    explicit GLName(Kind kind) : _kind(kind) {}
    ~GLName() { reset(); }
    GLName(const GLName&) = delete;
    GLName& operator=(const GLName&) = delete;

    // A new object of the kind in the current context, after the one held before is reset; 0 when GL makes
    // none (no context, or the vertex-array-object extension missing).
    GLuint make();
    // A name of the current context that belongs to someone else (the view's frame buffer, a texture drawn
    // into): checked like any other, never deleted.
    void borrow(GLuint name);
    // Deletes the name when it is its own and of the current context; forgets it either way.
    void reset();
    // Forgets the name without deleting it: its object is left to whoever deletes it. An own buffer leaves
    // the live buffers (bufferGeneration) with it, as nothing sees its deletion from then on: a holder that
    // borrowed it draws from it no more. So the buffers of an ended context leave them with their holders.
    void forget();

    // The name when it is of the current context, else 0.
    GLuint get() const { return isCurrent() ? _name : 0; }
    bool isCurrent() const { return _name != 0 && _context != 0 && _context == GLContextSerial::current(); }
    // A name held, of another context than the one current: its holder makes it anew, or does without.
    bool isStale() const {
        const std::uint64_t current = GLContextSerial::current();
        return _name != 0 && current != 0 && _context != current;
    }

    Kind getKind() const { return _kind; }

    // Binds the name for its kind (shaders are not bound); false, binding nothing, when it is not of the
    // current context.
    bool bind() const;

    // The serial of the buffer `name` of the current context while a GLName that made it holds it, 0 when
    // none does. Each buffer made gets a serial of its own, so a buffer made again under the name of a
    // deleted one is told from it: GL makes a deleted buffer name that is bound again a new, empty buffer,
    // which a draw reads past the end of. A holder of borrowed buffer names notes their serials when it
    // borrows them and binds them only while those hold. Asks GL nothing; the buffers of other names, and
    // of other contexts, have no say in it.
    static std::uint64_t bufferGeneration(GLuint name);
    // The buffers GLNames have let go of so far, in any context: while it stays the same, no serial read
    // changes, so a holder checks its own only when it has moved.
    static std::uint64_t bufferDeletions();

private:
    GLuint _name = 0;
    Kind _kind;
    bool _owned = false;
    std::uint64_t _context = 0;
};

}  // namespace fern
