#pragma once

#include <GLES2/gl2.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "math/Mat4.h"
#include "renderer/GLName.h"

namespace fern {

// One active user uniform of a linked program.
struct UniformInfo {
    GLint location = -1;
    // Array length; 1 for a plain uniform.
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

// One active vertex attribute of a linked program.
struct VertexAttribInfo {
    // Its location.
    GLuint index = 0;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

// A compiled and linked GLSL ES program. Every shader is prefixed with a precision pair, the declarations
// of the engine's built-in uniforms and optional defines; the engine's attribute names are bound to fixed
// locations before linking. For each draw the program sets the built-in uniforms it uses from the
// director; a byte cache per uniform location skips uniform calls that would change nothing.
class GLProgram : public Ref {
public:
    // Fixed attribute locations; the vertex attribute masks use them as bit numbers.
    enum {
        VERTEX_ATTRIB_POSITION,
        VERTEX_ATTRIB_COLOR,
        VERTEX_ATTRIB_TEX_COORD,
        VERTEX_ATTRIB_TEX_COORD1,
        VERTEX_ATTRIB_TEX_COORD2,
        VERTEX_ATTRIB_TEX_COORD3,
        VERTEX_ATTRIB_NORMAL,
        // Placed by the linker.
        VERTEX_ATTRIB_BLEND_WEIGHT,
        VERTEX_ATTRIB_BLEND_INDEX,
        VERTEX_ATTRIB_MAX,
    };

    // The built-in uniforms, in the order of their names below.
    enum {
        UNIFORM_AMBIENT_COLOR,
        UNIFORM_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_NORMAL_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    // The names every program shares: the built-in programs, uniforms and attributes.
    struct ShaderName {
        static constexpr const char* POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
        static constexpr const char* POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
        static constexpr const char* POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
        static constexpr const char* POSITION_TEXTURE_ALPHA_TEST_NO_MV =
            "ShaderPositionTextureColorAlphaTest_NoMV";
        static constexpr const char* POSITION_COLOR = "ShaderPositionColor";
        static constexpr const char* POSITION_COLOR_TEXASPOINTSIZE = "ShaderPositionColorTexAsPointsize";
        static constexpr const char* POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
        static constexpr const char* POSITION_TEXTURE = "ShaderPositionTexture";
        static constexpr const char* POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
        static constexpr const char* POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
        static constexpr const char* POSITION_U_COLOR = "ShaderPosition_uColor";
        static constexpr const char* POSITION_LENGTH_TEXTURE_COLOR = "ShaderPositionLengthTextureColor";
        static constexpr const char* LABEL_DISTANCEFIELD_NORMAL = "ShaderLabelDFNormal";
        static constexpr const char* LABEL_DISTANCEFIELD_GLOW = "ShaderLabelDFGlow";
        static constexpr const char* UI_GRAYSCALE = "ShaderUIGrayScale";
        static constexpr const char* LABEL_NORMAL = "ShaderLabelNormal";
        static constexpr const char* LABEL_OUTLINE = "ShaderLabelOutline";
        static constexpr const char* POSITION_3D = "Shader3DPosition";
        static constexpr const char* POSITION_3D_TEXTURE = "Shader3DPositionTexture";
        static constexpr const char* SKINPOSITION_3D_TEXTURE = "Shader3DSkinPositionTexture";
        static constexpr const char* POSITION_3D_NORMAL = "Shader3DPositionNormal";
        static constexpr const char* POSITION_3D_NORMAL_TEXTURE = "Shader3DPositionNormalTexture";
        static constexpr const char* SKINPOSITION_3D_NORMAL_TEXTURE = "Shader3DSkinPositionNormalTexture";
        static constexpr const char* PARTICLE_3D_TEXTURE = "Shader3DParticleTexture";
        static constexpr const char* PARTICLE_3D_COLOR = "Shader3DParticleColor";
        static constexpr const char* SKYBOX_3D = "Shader3DSkybox";
        static constexpr const char* TERRAIN_3D = "Shader3DTerrain";
        static constexpr const char* CAMERA_CLEAR = "ShaderCameraClear";

        static constexpr const char* UNIFORM_AMBIENT_COLOR = "FN_AmbientColor";
        static constexpr const char* UNIFORM_P_MATRIX = "FN_PMatrix";
        static constexpr const char* UNIFORM_MV_MATRIX = "FN_MVMatrix";
        static constexpr const char* UNIFORM_MVP_MATRIX = "FN_MVPMatrix";
        static constexpr const char* UNIFORM_NORMAL_MATRIX = "FN_NormalMatrix";
        static constexpr const char* UNIFORM_TIME = "FN_Time";
        static constexpr const char* UNIFORM_SIN_TIME = "FN_SinTime";
        static constexpr const char* UNIFORM_COS_TIME = "FN_CosTime";
        static constexpr const char* UNIFORM_RANDOM01 = "FN_Random01";
        static constexpr const char* UNIFORM_SAMPLER0 = "FN_Texture0";
        static constexpr const char* UNIFORM_SAMPLER1 = "FN_Texture1";
        static constexpr const char* UNIFORM_SAMPLER2 = "FN_Texture2";
        static constexpr const char* UNIFORM_SAMPLER3 = "FN_Texture3";
        // Declared only by the alpha-test programs, and not looked up with the built-ins.
        static constexpr const char* UNIFORM_ALPHA_TEST_VALUE = "FN_alpha_value";

        static constexpr const char* ATTRIBUTE_COLOR = "a_color";
        static constexpr const char* ATTRIBUTE_POSITION = "a_position";
        static constexpr const char* ATTRIBUTE_TEX_COORD = "a_texCoord";
        static constexpr const char* ATTRIBUTE_TEX_COORD1 = "a_texCoord1";
        static constexpr const char* ATTRIBUTE_TEX_COORD2 = "a_texCoord2";
        static constexpr const char* ATTRIBUTE_TEX_COORD3 = "a_texCoord3";
        static constexpr const char* ATTRIBUTE_NORMAL = "a_normal";
        static constexpr const char* ATTRIBUTE_BLEND_WEIGHT = "a_blendWeight";
        static constexpr const char* ATTRIBUTE_BLEND_INDEX = "a_blendIndex";
    };

    // The built-in uniform names, indexed by the UNIFORM_ constants.
    static const char* const BUILTIN_UNIFORM_NAMES[UNIFORM_MAX];

    GLProgram();
    ~GLProgram() override;

    // Creates the program and compiles and attaches the shaders whose source is given; `compileTimeDefines`
    // holds "NAME value" entries separated by ";". False when a shader does not compile.
    bool initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray);
    bool initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                            const std::string& compileTimeDefines);

    // Binds the fixed attribute locations, links and reads the active attributes and uniforms; the
    // shaders are deleted afterwards. False (logged with GL's info log) when linking fails.
    bool link();
    // Finds the built-in uniforms, notes which the program uses and points the samplers at units 0 to 3.
    void updateUniforms();
    // Forgets the GL names and built-in locations so the object can be built again; the old GL program
    // object is left alone.
    void reset();

    void use();
    // The built-ins the program uses, for a draw with the model-view `modelView`; without it, the
    // director's current model-view.
    void setUniformsForBuiltins(const Mat4& modelView);
    void setUniformsForBuiltins();

    GLint getUniformLocation(const char* name) const;
    void bindAttribLocation(const char* attributeName, GLuint index) const;
    UniformInfo* findUniform(const std::string& name);
    VertexAttribInfo* findVertexAttrib(const std::string& name);
    const std::unordered_map<std::string, UniformInfo>& getUniforms() const { return _userUniforms; }
    const std::unordered_map<std::string, VertexAttribInfo>& getVertexAttribs() const {
        return _vertexAttribs;
    }
    GLint getUniformLocationForBuiltin(int uniform) const { return _builtInUniforms[uniform]; }

    // Remembers the bytes last sent to `location`; true when they differ from what was sent before.
    bool updateUniformLocation(GLint location, const void* data, size_t bytes);

    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrixArray,
                                         unsigned int numberOfMatrices);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray,
                                         unsigned int numberOfMatrices);

    // 0 once the context the program was made in is no longer current: its name is another's there.
    GLuint getProgram() const { return _program.get(); }
    virtual std::string getDescription() const;

protected:
    // The state's values point at the program's uniform and attribute records.
    friend class GLProgramState;

    bool compileShader(GLName* shader, GLenum type, const GLchar* source,
                       const std::string& convertedDefines);
    void bindPredefinedVertexAttribs();
    void parseVertexAttribs();
    void parseUniforms();

    // Which built-ins the program uses.
    struct Flags {
        unsigned int usesTime : 1;
        unsigned int usesNormal : 1;
        unsigned int usesMVP : 1;
        unsigned int usesMV : 1;
        unsigned int usesP : 1;
        unsigned int usesRandom : 1;
    };

    GLName _program{GLName::Kind::PROGRAM};
    GLName _vertShader{GLName::Kind::VERTEX_SHADER};
    GLName _fragShader{GLName::Kind::FRAGMENT_SHADER};
    GLint _builtInUniforms[UNIFORM_MAX] = {};
    Flags _flags = {};
    std::unordered_map<std::string, UniformInfo> _userUniforms;
    std::unordered_map<std::string, VertexAttribInfo> _vertexAttribs;
    // The bytes last sent per location; a shorter value overwrites the front of a longer one.
    std::unordered_map<GLint, std::vector<unsigned char>> _hashForUniforms;
};

}  // namespace fern
