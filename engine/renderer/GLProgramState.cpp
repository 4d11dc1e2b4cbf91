/*
 * Holds the uniform and attribute values of a GL program and sends them to GL for drawing. Setters
 * store a value found by name; nothing reaches GL until the apply methods run. Methods that need
 * the program's records first call updateUniformsAndAttributes, which ties the stored values to
 * those records and rebuilds the mask of enabled attributes once. A uniform value is a tagged
 * union of plain data, a pointer to the caller's floats or an owned callback, and the tag decides
 * how apply reads it. Resolvers in a static list can supply values when a node is bound.
 */
#include "renderer/GLProgramState.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"

namespace fern {

// ---- UniformValue

UniformValue::~UniformValue() {
    if (_type == Type::CALLBACK_FN) delete _value.callback;
}

// Has to run before a write to the union: the callback pointer shares its storage with the plain
// values, so writing first would lose the pointer and leak the function. Resetting the tag keeps
// the destructor from deleting bytes that are no longer a pointer.
void UniformValue::becomeValue() {
    if (_type == Type::CALLBACK_FN) delete _value.callback;
    _type = Type::VALUE;
}

// The tag picks the source of the value and the uniform's GL type picks the call. Nothing converts
// between the two, so the setter used has to match the type declared in the shader: setFloat(1.0f)
// on a GL_INT uniform would pass on the float's bits rather than 1.
void UniformValue::apply() {
    switch (_type) {
        case Type::CALLBACK_FN:
            (*_value.callback)(_glprogram, _uniform);
            return;
        case Type::POINTER: {
            using ArraySetter = void (GLProgram::*)(GLint, const GLfloat*, unsigned int);
            ArraySetter setter = nullptr;
            switch (_uniform->type) {
                case GL_FLOAT:
                    setter = &GLProgram::setUniformLocationWith1fv;
                    break;
                case GL_FLOAT_VEC2:
                    setter = &GLProgram::setUniformLocationWith2fv;
                    break;
                case GL_FLOAT_VEC3:
                    setter = &GLProgram::setUniformLocationWith3fv;
                    break;
                case GL_FLOAT_VEC4:
                    setter = &GLProgram::setUniformLocationWith4fv;
                    break;
            }
            // Arrays are handled for floats and float vectors; with another GL type the setter
            // stays null and nothing is sent.
            if (setter) (_glprogram->*setter)(_uniform->location, _value.floatv.pointer, _value.floatv.size);
            return;
        }
        case Type::VALUE:
            break;
    }
    const GLint location = _uniform->location;
    switch (_uniform->type) {
        case GL_INT:
            _glprogram->setUniformLocationWith1i(location, _value.intValue);
            break;
        case GL_FLOAT:
            _glprogram->setUniformLocationWith1f(location, _value.floatValue);
            break;
        case GL_FLOAT_VEC2:
            _glprogram->setUniformLocationWith2f(location, _value.v2Value[0], _value.v2Value[1]);
            break;
        case GL_FLOAT_VEC3:
            _glprogram->setUniformLocationWith3f(location, _value.v3Value[0], _value.v3Value[1],
                                                 _value.v3Value[2]);
            break;
        case GL_FLOAT_VEC4:
            _glprogram->setUniformLocationWith4f(location, _value.v4Value[0], _value.v4Value[1],
                                                 _value.v4Value[2], _value.v4Value[3]);
            break;
        case GL_FLOAT_MAT4:
            _glprogram->setUniformLocationWithMatrix4fv(location, _value.matrixValue, 1);
            break;
        case GL_SAMPLER_2D:
            // A sampler uniform holds the number of a texture unit, not a texture name, so both
            // steps are needed: tell the shader which unit to read, then bind the texture there.
            _glprogram->setUniformLocationWith1i(location, _value.tex.textureUnit);
            GL::bindTexture2DN(_value.tex.textureUnit, _value.tex.textureId);
            break;
        case GL_SAMPLER_CUBE:
            _glprogram->setUniformLocationWith1i(location, _value.tex.textureUnit);
            GL::bindTextureN(_value.tex.textureUnit, _value.tex.textureId, GL_TEXTURE_CUBE_MAP);
            break;
    }
}

void UniformValue::setInt(int value) {
    becomeValue();
    _value.intValue = value;
}

void UniformValue::setFloat(float value) {
    becomeValue();
    _value.floatValue = value;
}

void UniformValue::setVec2(const Vec2& value) {
    becomeValue();
    _value.v2Value[0] = value.x;
    _value.v2Value[1] = value.y;
}

void UniformValue::setVec3(const Vec3& value) {
    becomeValue();
    _value.v3Value[0] = value.x;
    _value.v3Value[1] = value.y;
    _value.v3Value[2] = value.z;
}

void UniformValue::setVec4(const Vec4& value) {
    becomeValue();
    _value.v4Value[0] = value.x;
    _value.v4Value[1] = value.y;
    _value.v4Value[2] = value.z;
    _value.v4Value[3] = value.w;
}

void UniformValue::setMat4(const Mat4& value) {
    becomeValue();
    // Copies all 16 floats, so the caller's matrix may change or go away afterwards.
    std::memcpy(_value.matrixValue, value.m, sizeof(_value.matrixValue));
}

void UniformValue::setTexture(GLuint textureId, GLuint textureUnit) {
    becomeValue();
    _value.tex.textureId = textureId;
    _value.tex.textureUnit = textureUnit;
}

// Stores the address, not the floats. The type is set last because becomeValue has just put it
// back to VALUE.
void UniformValue::setFloatv(GLsizei size, const float* pointer) {
    becomeValue();
    _value.floatv.pointer = pointer;
    _value.floatv.size = size;
    _type = Type::POINTER;
}

// Relies on Vec2 being nothing but its two packed floats, so that an array of them reads as one
// run of floats. The size is passed on as it is, not multiplied by the number of components.
void UniformValue::setVec2v(GLsizei size, const Vec2* pointer) {
    setFloatv(size, reinterpret_cast<const float*>(pointer));
}

void UniformValue::setVec3v(GLsizei size, const Vec3* pointer) {
    setFloatv(size, reinterpret_cast<const float*>(pointer));
}

void UniformValue::setVec4v(GLsizei size, const Vec4* pointer) {
    setFloatv(size, reinterpret_cast<const float*>(pointer));
}

void UniformValue::setCallback(const std::function<void(GLProgram*, UniformInfo*)>& callback) {
    becomeValue();
    // The union holds just a pointer, so the copy of the function lives on the heap and belongs to
    // this value until becomeValue or the destructor deletes it.
    _value.callback = new std::function<void(GLProgram*, UniformInfo*)>(callback);
    _type = Type::CALLBACK_FN;
}

// ---- VertexAttribValue

VertexAttribValue::~VertexAttribValue() {
    dropCallback();
}

// The old pointer stays in the union; clearing the flag is what prevents a second delete when the
// next setter or the destructor comes through here.
void VertexAttribValue::dropCallback() {
    if (_useCallback) delete _value.callback;
    _useCallback = false;
}

// A value that has been given neither pointer nor callback returns at once, so the zeroed
// description of a new value does not reach GL.
void VertexAttribValue::apply() {
    if (!_enabled) return;
    if (_useCallback) {
        (*_value.callback)(_vertexAttrib);
    } else {
        glVertexAttribPointer(_vertexAttrib->index, _value.pointer.size, _value.pointer.type,
                              _value.pointer.normalized, _value.pointer.stride, _value.pointer.pointer);
    }
}

// Only records the layout; GL gets it in apply. When the data lies in client memory, GL reads it
// at the draw call, so it has to stay valid until then.
void VertexAttribValue::setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                   const GLvoid* pointer) {
    dropCallback();
    _value.pointer.size = size;
    _value.pointer.type = type;
    _value.pointer.normalized = normalized;
    _value.pointer.stride = stride;
    _value.pointer.pointer = pointer;
    _enabled = true;
}

void VertexAttribValue::setCallback(const std::function<void(VertexAttribInfo*)>& callback) {
    dropCallback();
    _value.callback = new std::function<void(VertexAttribInfo*)>(callback);
    _useCallback = true;
    _enabled = true;
}

// ---- GLProgramState

std::vector<GLProgramState::AutoBindingResolver*> GLProgramState::_customAutoBindingResolvers;

// Resolvers register by address in order of construction, which is the order setNodeBinding asks
// them in.
GLProgramState::AutoBindingResolver::AutoBindingResolver() {
    _customAutoBindingResolvers.push_back(this);
}

GLProgramState::AutoBindingResolver::~AutoBindingResolver() {
    auto& resolvers = _customAutoBindingResolvers;
    resolvers.erase(std::remove(resolvers.begin(), resolvers.end(), this), resolvers.end());
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& glProgramName) {
    GLProgram* glProgram = GLProgramCache::getInstance()->getGLProgram(glProgramName);
    return glProgram ? GLProgramStateCache::getInstance()->getGLProgramState(glProgram) : nullptr;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* glProgram) {
    return glProgram ? GLProgramStateCache::getInstance()->getGLProgramState(glProgram) : nullptr;
}

GLProgramState::~GLProgramState() {
    if (_glprogram) _glprogram->release();
}

// Retaining the new program before releasing the old one keeps it alive when both are the same.
// Values are keyed by location and names map to locations, so a lookup by name takes two steps.
// try_emplace builds the values in place, since they cannot be copied, and keeps one that already
// exists under the key.
bool GLProgramState::init(GLProgram* glProgram) {
    glProgram->retain();
    if (_glprogram) _glprogram->release();
    _glprogram = glProgram;

    for (auto& attribute : _glprogram->_vertexAttribs) {
        _attributes.try_emplace(attribute.first, &attribute.second);
    }
    for (auto& uniform : _glprogram->_userUniforms) {
        _uniforms.try_emplace(uniform.second.location, &uniform.second, _glprogram);
        _uniformsByName[uniform.first] = uniform.second.location;
    }
    return true;
}

// The body runs once, as the flag starts true and is cleared at the end. It looks each record up
// by name and rebuilds the mask from zero: enabled attributes at locations 0 and 2 give 1 | 4 = 5.
// enableVertexAttrib calls this before it adds its own bit, because a later rebuild would start
// from zero again.
void GLProgramState::updateUniformsAndAttributes() {
    if (!_uniformAttributeValueDirty) return;
    for (const auto& entry : _uniformsByName) {
        _uniforms.try_emplace(entry.second, nullptr, _glprogram)
            .first->second.setUniform(_glprogram->findUniform(entry.first));
    }
    _vertexAttribsFlags = 0;
    for (auto& entry : _attributes) {
        VertexAttribValue& value = entry.second;
        value.setVertexAttrib(_glprogram->findVertexAttrib(entry.first));
        if (value.isEnabled() && value.getVertexAttrib())
            _vertexAttribsFlags |= 1u << value.getVertexAttrib()->index;
    }
    _uniformAttributeValueDirty = false;
}

void GLProgramState::apply(const Mat4& modelView) {
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

// The program has to be in use before uniforms are sent, because GL's uniform calls write to the
// current program. Code that uses the parts of apply separately needs to keep this one first.
void GLProgramState::applyGLProgram(const Mat4& modelView) {
    updateUniformsAndAttributes();
    _glprogram->use();
    _glprogram->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags) {
    updateUniformsAndAttributes();
    // With no attribute enabled, the arrays switched on earlier stay as they are, even when
    // applyAttribFlags is true.
    if (_vertexAttribsFlags == 0) return;
    if (applyAttribFlags) GL::enableVertexAttribs(_vertexAttribsFlags);
    for (auto& entry : _attributes) entry.second.apply();
}

void GLProgramState::applyUniforms() {
    updateUniformsAndAttributes();
    for (auto& entry : _uniforms) entry.second.apply();
}

// Sets the bit in the mask only. The value's own enabled flag is set by setPointer or setCallback,
// so a caller has to follow up with one of them, as the two setters below do.
VertexAttribValue* GLProgramState::enableVertexAttrib(const std::string& name) {
    updateUniformsAndAttributes();
    auto found = _attributes.find(name);
    if (found == _attributes.end() || !found->second.getVertexAttrib()) return nullptr;
    _vertexAttribsFlags |= 1u << found->second.getVertexAttrib()->index;
    return &found->second;
}

void GLProgramState::setVertexAttribPointer(const std::string& name, GLint size, GLenum type,
                                            GLboolean normalized, GLsizei stride, const GLvoid* pointer) {
    if (VertexAttribValue* value = enableVertexAttrib(name))
        value->setPointer(size, type, normalized, stride, pointer);
}

void GLProgramState::setVertexAttribCallback(const std::string& name,
                                             const std::function<void(VertexAttribInfo*)>& callback) {
    if (VertexAttribValue* value = enableVertexAttrib(name)) value->setCallback(callback);
}

// Elements of an unordered_map keep their address when others are added, so the returned pointer
// stays good while the entry exists.
UniformValue* GLProgramState::getUniformValue(const std::string& name) {
    updateUniformsAndAttributes();
    auto found = _uniformsByName.find(name);
    if (found == _uniformsByName.end()) return nullptr;
    return &_uniforms.try_emplace(found->second, nullptr, _glprogram).first->second;
}

void GLProgramState::setUniformFloat(const std::string& uniformName, float value) {
    if (UniformValue* uniform = getUniformValue(uniformName)) uniform->setFloat(value);
}

void GLProgramState::setNodeBinding(Node* node) {
    _nodeBinding = node;
    for (const auto& binding : _autoBindings) {
        // Resolvers are asked in registration order, and the first to return true ends the search
        // for that uniform. A resolver must not create or destroy resolvers while it is being
        // asked, since that would change the vector this loop walks.
        for (AutoBindingResolver* resolver : _customAutoBindingResolvers) {
            if (resolver->resolveAutoBinding(this, node, binding.first, binding.second)) break;
        }
    }
}

}  // namespace fern
