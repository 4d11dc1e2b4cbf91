#include "renderer/GLName.h"

#include "platform/GLExtensionFunctions.h"
#include "renderer/GLStateCache.h"

namespace fern {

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
