#pragma once

#include <GLES2/gl2.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace fern {

class GLProgram;
class Node;
struct UniformInfo;
struct VertexAttribInfo;

// The value of one user uniform, applied through the program's setters by the uniform's GL type.
class UniformValue {
public:
    UniformValue() = default;
    UniformValue(UniformInfo* uniform, GLProgram* glprogram) : _uniform(uniform), _glprogram(glprogram) {}
    ~UniformValue();
    UniformValue(const UniformValue&) = delete;
    UniformValue& operator=(const UniformValue&) = delete;

    void apply();

    void setInt(int value);
    void setFloat(float value);
    void setVec2(const Vec2& value);
    void setVec3(const Vec3& value);
    void setVec4(const Vec4& value);
    void setMat4(const Mat4& value);
    // Samplers: the uniform reads unit `textureUnit`, where the texture is bound when applied.
    void setTexture(GLuint textureId, GLuint textureUnit);
    // Float arrays are read when applied; the caller keeps them alive.
    void setFloatv(GLsizei size, const float* pointer);
    void setVec2v(GLsizei size, const Vec2* pointer);
    void setVec3v(GLsizei size, const Vec3* pointer);
    void setVec4v(GLsizei size, const Vec4* pointer);
    void setCallback(const std::function<void(GLProgram*, UniformInfo*)>& callback);

    UniformInfo* getUniform() const { return _uniform; }
    void setUniform(UniformInfo* uniform) { _uniform = uniform; }

protected:
    enum class Type {
        VALUE = 0,
        POINTER = 1,
        CALLBACK_FN = 2,
    };

    // Back to a plain value, dropping a callback.
    void becomeValue();

    UniformInfo* _uniform = nullptr;
    GLProgram* _glprogram = nullptr;
    Type _type = Type::VALUE;

    // The largest member comes first, so that `= {}` zeroes the whole union (a sampler never set reads unit
    // 0 and texture 0).
    union U {
        float matrixValue[16];
        int intValue;
        float floatValue;
        float v2Value[2];
        float v3Value[3];
        float v4Value[4];
        struct {
            GLuint textureId;
            GLuint textureUnit;
        } tex;
        struct {
            const float* pointer;
            GLsizei size;
        } floatv;
        std::function<void(GLProgram*, UniformInfo*)>* callback;
    } _value = {};
};

// The value of one vertex attribute: where its data lies, or a callback that sets it up. New values are
// disabled and take no part in drawing.
class VertexAttribValue {
public:
    VertexAttribValue() = default;
    explicit VertexAttribValue(VertexAttribInfo* vertexAttrib) : _vertexAttrib(vertexAttrib) {}
    ~VertexAttribValue();
    VertexAttribValue(const VertexAttribValue&) = delete;
    VertexAttribValue& operator=(const VertexAttribValue&) = delete;

    void apply();

    // Both enable the attribute.
    void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, const GLvoid* pointer);
    void setCallback(const std::function<void(VertexAttribInfo*)>& callback);

    VertexAttribInfo* getVertexAttrib() const { return _vertexAttrib; }
    void setVertexAttrib(VertexAttribInfo* vertexAttrib) { _vertexAttrib = vertexAttrib; }
    bool isEnabled() const { return _enabled; }

protected:
    void dropCallback();

    VertexAttribInfo* _vertexAttrib = nullptr;
    bool _useCallback = false;
    bool _enabled = false;

    union U {
        struct {
            GLint size;
            GLenum type;
            GLboolean normalized;
            GLsizei stride;
            const GLvoid* pointer;
        } pointer;
        std::function<void(VertexAttribInfo*)>* callback;
    } _value = {};
};

// A program with the values of its user uniforms and attributes. Nodes share one state per program through
// the state cache, so values set through one node are seen by every node drawing with that program.
class GLProgramState : public Ref {
public:
    // Resolves uniforms bound by an auto-binding name; registered process-wide while it lives.
    class AutoBindingResolver {
    public:
        AutoBindingResolver();
        virtual ~AutoBindingResolver();
        // True when it handled the binding.
        virtual bool resolveAutoBinding(GLProgramState* state, Node* node, const std::string& uniformName,
                                        const std::string& autoBindingName) = 0;
    };

    // The shared state of the cached program with this name; null when the cache has none.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& glProgramName);
    // The shared state of the program; null without a program. The state cache holds the only reference.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* glProgram);

    GLProgramState() = default;
    ~GLProgramState() override;

    // Retains the program and makes a value for each of its attributes and user uniforms.
    bool init(GLProgram* glProgram);

    // Program, built-ins, attributes and uniforms, in that order.
    void apply(const Mat4& modelView);
    void applyGLProgram(const Mat4& modelView);
    // Does nothing while no attribute is enabled; with `applyAttribFlags` also switches the attribute arrays.
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();

    // The enabled attributes' locations as bits, as last resolved.
    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }
    size_t getVertexAttribCount() const { return _attributes.size(); }
    // Enable the attribute with data from memory or with a callback that sets it up; ignored when the
    // program has no such attribute.
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                GLsizei stride, const GLvoid* pointer);
    void setVertexAttribCallback(const std::string& name,
                                 const std::function<void(VertexAttribInfo*)>& callback);

    // Null when the program has no such user uniform.
    UniformValue* getUniformValue(const std::string& name);
    // Ignored when the program has no such user uniform.
    void setUniformFloat(const std::string& uniformName, float value);
    // Decides batching: a state with user uniforms is never drawn together with others.
    size_t getUniformCount() const { return _uniforms.size(); }

    // Not retained. Offers every auto-binding to the resolvers.
    void setNodeBinding(Node* node);
    Node* getNodeBinding() const { return _nodeBinding; }
    GLProgram* getGLProgram() const { return _glprogram; }

protected:
    // Points the values at the program's current uniform and attribute records, once.
    void updateUniformsAndAttributes();
    // The attribute's value, now part of the mask; null when the program lacks it.
    VertexAttribValue* enableVertexAttrib(const std::string& name);

    bool _uniformAttributeValueDirty = true;
    std::unordered_map<std::string, GLint> _uniformsByName;
    std::unordered_map<GLint, UniformValue> _uniforms;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    // Reserved for texture uniforms beyond FN_Texture0 to 3.
    std::unordered_map<std::string, int> _boundTextureUnits;
    int _textureUnitIndex = 4;
    uint32_t _vertexAttribsFlags = 0;
    GLProgram* _glprogram = nullptr;  // retained
    Node* _nodeBinding = nullptr;     // not retained
    std::unordered_map<std::string, std::string> _autoBindings;

    static std::vector<AutoBindingResolver*> _customAutoBindingResolvers;
};

}  // namespace fern
