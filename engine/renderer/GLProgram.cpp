/*
 * Builds a GL program from shader sources, records its attributes and uniforms, and uploads
 * uniform values while skipping those that have not changed. The order is fixed:
 * initWithByteArrays compiles and attaches, link fixes the attribute locations and reads back what
 * is active, and updateUniforms looks up the built-in uniforms and points the samplers at their
 * units. After that setUniformsForBuiltins can run before each draw. The setters share a cache of
 * the last bytes per location, and write to whichever program is current, so this one has to be in
 * use when they are called.
 */
#include "renderer/GLProgram.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/Director.h"
#include "base/FNString.h"
#include "base/Log.h"
#include "renderer/GLStateCache.h"

namespace fern {

namespace {

// Vertex shaders can rely on highp in OpenGL ES 2.0, while fragment shaders may lack it, so those
// default to mediump.
constexpr const char* kVertexPrecision = "precision highp float;\n precision highp int;\n";
constexpr const char* kFragmentPrecision = "precision mediump float;\n precision mediump int;\n";
// Goes in front of both shader sources, which can therefore use these names without declaring
// them. Declaring one costs nothing: a uniform the shaders do not read is not active after
// linking, and its location is reported as -1.
constexpr const char* kBuiltinUniformHeader =
    "uniform mat4 FN_PMatrix;\n"
    "uniform mat4 FN_MVMatrix;\n"
    "uniform mat4 FN_MVPMatrix;\n"
    "uniform mat3 FN_NormalMatrix;\n"
    "uniform vec4 FN_Time;\n"
    "uniform vec4 FN_SinTime;\n"
    "uniform vec4 FN_CosTime;\n"
    "uniform vec4 FN_Random01;\n"
    "uniform sampler2D FN_Texture0;\n"
    "uniform sampler2D FN_Texture1;\n"
    "uniform sampler2D FN_Texture2;\n"
    "uniform sampler2D FN_Texture3;\n"
    "//FN INCLUDES END\n\n";

// The attribute names bound to fixed locations before every link.
constexpr struct {
    const char* name;
    GLuint location;
} kPredefinedAttributes[] = {
    {GLProgram::ShaderName::ATTRIBUTE_POSITION, GLProgram::VERTEX_ATTRIB_POSITION},
    {GLProgram::ShaderName::ATTRIBUTE_COLOR, GLProgram::VERTEX_ATTRIB_COLOR},
    {GLProgram::ShaderName::ATTRIBUTE_TEX_COORD, GLProgram::VERTEX_ATTRIB_TEX_COORD},
    {GLProgram::ShaderName::ATTRIBUTE_TEX_COORD1, GLProgram::VERTEX_ATTRIB_TEX_COORD1},
    {GLProgram::ShaderName::ATTRIBUTE_TEX_COORD2, GLProgram::VERTEX_ATTRIB_TEX_COORD2},
    {GLProgram::ShaderName::ATTRIBUTE_TEX_COORD3, GLProgram::VERTEX_ATTRIB_TEX_COORD3},
    {GLProgram::ShaderName::ATTRIBUTE_NORMAL, GLProgram::VERTEX_ATTRIB_NORMAL},
};

// "A 1;B" becomes "#define A 1\n#define B\n".
std::string convertDefines(const std::string& defines) {
    // An empty list has to stay empty, because a #define without a name does not compile. For the
    // same reason the list should not end in a semicolon, as each one opens another #define.
    if (defines.empty()) return defines;
    std::string converted = "#define ";
    for (char c : defines) {
        if (c == ';') {
            converted += "\n#define ";
        } else {
            converted += c;
        }
    }
    converted += "\n";
    return converted;
}

std::string shaderInfoLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string text(length > 0 ? length : 0, '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, &text[0]);
    // GL counts the terminating null in the length, so the string is rebuilt from its C form to
    // drop it.
    return text.c_str();
}

std::string programInfoLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string text(length > 0 ? length : 0, '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, &text[0]);
    return text.c_str();
}

float randomUnit() {
    // Scales by 2^-31, which maps a 31-bit random number to the range 0 to 1. The end value 1 can
    // occur, since the largest integers round up when converted to float.
    return static_cast<float>(std::rand()) * (1.0f / 2147483648.0f);
}

}  // namespace

// The order has to match the UNIFORM_ constants: updateUniforms stores the location of entry i at
// index i, and the rest of the class reads it back by constant. A new built-in needs its name at
// the same position, and its declaration in kBuiltinUniformHeader.
const char* const GLProgram::BUILTIN_UNIFORM_NAMES[UNIFORM_MAX] = {
    ShaderName::UNIFORM_AMBIENT_COLOR, ShaderName::UNIFORM_P_MATRIX,      ShaderName::UNIFORM_MV_MATRIX,
    ShaderName::UNIFORM_MVP_MATRIX,    ShaderName::UNIFORM_NORMAL_MATRIX, ShaderName::UNIFORM_TIME,
    ShaderName::UNIFORM_SIN_TIME,      ShaderName::UNIFORM_COS_TIME,      ShaderName::UNIFORM_RANDOM01,
    ShaderName::UNIFORM_SAMPLER0,      ShaderName::UNIFORM_SAMPLER1,      ShaderName::UNIFORM_SAMPLER2,
    ShaderName::UNIFORM_SAMPLER3,
};

GLProgram::GLProgram() = default;

// The GLName members delete the program and any shaders left, provided their context is still
// current.
GLProgram::~GLProgram() = default;

bool GLProgram::initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray) {
    return initWithByteArrays(vShaderByteArray, fShaderByteArray, "");
}

// Compiles and attaches but does not link, which leaves the caller room to bind attribute
// locations of its own first. A null source skips that stage. On a compile failure the program
// object stays held, without the shaders attached, until it is made again or destroyed.
bool GLProgram::initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                                   const std::string& compileTimeDefines) {
    const GLuint program = _program.make();
    const std::string defines = convertDefines(compileTimeDefines);
    _vertShader.reset();
    _fragShader.reset();
    if (vShaderByteArray && !compileShader(&_vertShader, GL_VERTEX_SHADER, vShaderByteArray, defines)) {
        return false;
    }
    if (fShaderByteArray && !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fShaderByteArray, defines)) {
        return false;
    }
    // The name is 0 for a stage that was skipped, and nothing is attached for it.
    if (const GLuint shader = _vertShader.get()) glAttachShader(program, shader);
    if (const GLuint shader = _fragShader.get()) glAttachShader(program, shader);
    // The new program starts with GL's default values, so bytes remembered from an earlier one
    // would suppress uploads it needs.
    _hashForUniforms.clear();
    return true;
}

bool GLProgram::compileShader(GLName* shader, GLenum type, const GLchar* source,
                              const std::string& convertedDefines) {
    if (!source) return false;
    // GL joins the four pieces in this order. The precision comes first because fragment shaders
    // have no default one for floats, and the uniforms that follow need it; the defines come
    // before the source that tests them. A #version line in the source would come too late, as it
    // has to precede everything else.
    const GLchar* sources[] = {
        type == GL_VERTEX_SHADER ? kVertexPrecision : kFragmentPrecision,
        kBuiltinUniformHeader,
        convertedDefines.c_str(),
        source,
    };
    const GLuint name = shader->make();
    // Null for the lengths means that each piece ends at its terminating null.
    glShaderSource(name, 4, sources, nullptr);
    glCompileShader(name);
    GLint status = 0;
    glGetShaderiv(name, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        log("GLProgram: the %s shader does not compile: %s", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
            shaderInfoLog(name).c_str());
        return false;
    }
    return true;
}

void GLProgram::bindPredefinedVertexAttribs() {
    for (const auto& attribute : kPredefinedAttributes) {
        // GL applies these bindings at the next link only, so link calls this first. Names that
        // the shaders do not contain are ignored. With the locations fixed, vertex data can be set
        // up the same way for every program.
        glBindAttribLocation(_program.get(), attribute.location, attribute.name);
    }
}

bool GLProgram::link() {
    bindPredefinedVertexAttribs();
    glLinkProgram(_program.get());
    GLint status = 0;
    glGetProgramiv(_program.get(), GL_LINK_STATUS, &status);
    if (status != GL_TRUE)
        log("GLProgram: program %u does not link: %s", _program.get(),
            programInfoLog(_program.get()).c_str());

    parseVertexAttribs();
    parseUniforms();

    // Linking has copied what it needs from the shaders. Deleting them while they are attached
    // only marks them, and GL frees them once the program is deleted.
    _vertShader.reset();
    _fragShader.reset();
    return status == GL_TRUE;
}

void GLProgram::parseVertexAttribs() {
    GLint count = 0;
    glGetProgramiv(_program.get(), GL_ACTIVE_ATTRIBUTES, &count);
    if (count <= 0) return;
    GLint maxLength = 0;
    glGetProgramiv(_program.get(), GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
    if (maxLength <= 0) return;
    std::vector<GLchar> name(maxLength + 1);
    for (GLint i = 0; i < count; ++i) {
        VertexAttribInfo attribute;
        glGetActiveAttrib(_program.get(), i, maxLength, nullptr, &attribute.size, &attribute.type,
                          name.data());
        // The buffer has one byte more than the longest name reported, so this write stays inside
        // it and the string always ends.
        name[maxLength] = '\0';
        attribute.name = name.data();
        // The loop index only numbers the active attributes; the location that vertex pointers
        // need can differ and has to be asked for by name.
        attribute.index = glGetAttribLocation(_program.get(), name.data());
        _vertexAttribs[attribute.name] = attribute;
    }
}

void GLProgram::parseUniforms() {
    GLint count = 0;
    glGetProgramiv(_program.get(), GL_ACTIVE_UNIFORMS, &count);
    if (count <= 0) return;
    GLint maxLength = 0;
    glGetProgramiv(_program.get(), GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    if (maxLength <= 0) return;
    std::vector<GLchar> name(maxLength + 1);
    for (GLint i = 0; i < count; ++i) {
        UniformInfo uniform;
        glGetActiveUniform(_program.get(), i, maxLength, nullptr, &uniform.size, &uniform.type, name.data());
        name[maxLength] = '\0';
        // The built-in uniforms are looked up by their fixed names in updateUniforms, so only the
        // shader's own are listed here.
        if (std::strncmp(name.data(), "FN_", 3) == 0) continue;
        std::string cut = name.data();
        // Arrays are reported by their first element: "u_palette[0]" is stored as "u_palette".
        if (maxLength > 3) {
            // The suffix "[0]" alone takes three characters, so shorter names cannot carry one.
            const size_t bracket = cut.rfind('[');
            if (bracket != std::string::npos) cut.erase(bracket);
        }
        uniform.name = cut;
        // GL accepts an array's plain name for its first element, so the cut name finds the same
        // location as "u_palette[0]".
        uniform.location = glGetUniformLocation(_program.get(), cut.c_str());
        _userUniforms[cut] = uniform;
    }
}

// Needs a linked program, since locations exist only after linking. The flags let
// setUniformsForBuiltins leave out the matrix products, the inverse and the sines whose result no
// shader reads. Time, sine and cosine share one flag, and a location of -1 among them is dropped
// by the setter.
void GLProgram::updateUniforms() {
    for (int i = 0; i < UNIFORM_MAX; ++i) {
        _builtInUniforms[i] = glGetUniformLocation(_program.get(), BUILTIN_UNIFORM_NAMES[i]);
    }
    _flags.usesP = _builtInUniforms[UNIFORM_P_MATRIX] != -1;
    _flags.usesMV = _builtInUniforms[UNIFORM_MV_MATRIX] != -1;
    _flags.usesMVP = _builtInUniforms[UNIFORM_MVP_MATRIX] != -1;
    _flags.usesNormal = _builtInUniforms[UNIFORM_NORMAL_MATRIX] != -1;
    _flags.usesTime = _builtInUniforms[UNIFORM_TIME] != -1 || _builtInUniforms[UNIFORM_SIN_TIME] != -1 ||
                      _builtInUniforms[UNIFORM_COS_TIME] != -1;
    _flags.usesRandom = _builtInUniforms[UNIFORM_RANDOM01] != -1;

    // glUniform calls write to the current program, so this one has to be in use before the
    // samplers are set.
    use();
    for (int unit = 0; unit < 4; ++unit) {
        // Sampler n reads texture unit n, which relies on the four sampler constants being
        // consecutive: unit 2 is found at UNIFORM_SAMPLER0 + 2. Samplers never change afterwards
        // here, so setting them once is enough.
        const GLint location = _builtInUniforms[UNIFORM_SAMPLER0 + unit];
        if (location != -1) setUniformLocationWith1i(location, unit);
    }
}

// Lets go of the GL names without deleting the objects, unlike GLName::reset. The locations are
// wiped with them, so a program initialised again needs link and updateUniforms before it can
// draw.
void GLProgram::reset() {
    _vertShader.forget();
    _fragShader.forget();
    std::memset(_builtInUniforms, 0, sizeof(_builtInUniforms));
    _program.forget();
    _hashForUniforms.clear();
}

void GLProgram::use() {
    GL::useProgram(getProgram());
}

UniformInfo* GLProgram::findUniform(const std::string& name) {
    auto found = _userUniforms.find(name);
    // Points into the program's own table, so it must not be kept beyond the program. Null for an
    // unknown name, and for names starting with FN_, which parseUniforms leaves out.
    return found == _userUniforms.end() ? nullptr : &found->second;
}

VertexAttribInfo* GLProgram::findVertexAttrib(const std::string& name) {
    auto found = _vertexAttribs.find(name);
    return found == _vertexAttribs.end() ? nullptr : &found->second;
}

GLint GLProgram::getUniformLocation(const char* name) const {
    // Asks GL on each call instead of the parsed table, so built-in names are found too. The
    // result is -1 for a uniform that is not active.
    return glGetUniformLocation(_program.get(), name);
}

void GLProgram::bindAttribLocation(const char* attributeName, GLuint index) const {
    // Takes effect at the next link, so it belongs between initWithByteArrays and link. The
    // predefined names are bound again by link and override a different index given here.
    glBindAttribLocation(_program.get(), index, attributeName);
}

// Decides whether a setter has to call GL: true when the bytes differ from those last sent to this
// location, which are then replaced. Values sent by calling glUniform directly bypass this record
// and would make it wrong.
bool GLProgram::updateUniformLocation(GLint location, const void* data, size_t bytes) {
    // A stale program is not current either: its values would land in another program.
    if (location < 0 || _program.isStale()) return false;
    auto found = _hashForUniforms.find(location);
    // The first value for a location is sent whatever it is, as nothing is known about it yet.
    if (found == _hashForUniforms.end()) {
        const auto* begin = static_cast<const unsigned char*>(data);
        _hashForUniforms.emplace(location, std::vector<unsigned char>(begin, begin + bytes));
        return true;
    }
    std::vector<unsigned char>& cached = found->second;
    // A shorter array is compared with the start of the longer one held. After 64 bytes were sent,
    // 16 new bytes replace only the first 16, and the other 48 stay, just as GL keeps the array
    // elements beyond the count it is given.
    if (cached.size() >= bytes && std::memcmp(cached.data(), data, bytes) == 0) return false;
    if (cached.size() < bytes) cached.resize(bytes);
    std::memcpy(cached.data(), data, bytes);
    return true;
}

void GLProgram::setUniformLocationWith1i(GLint location, GLint i1) {
    if (updateUniformLocation(location, &i1, sizeof(i1))) glUniform1i(location, i1);
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1) {
    if (updateUniformLocation(location, &f1, sizeof(f1))) glUniform1f(location, f1);
}

void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2) {
    // Packed as GL would read them from memory, so the cached bytes match those of the array
    // setters: sending the same two values through setUniformLocationWith2fv next is recognised as
    // no change.
    const GLfloat floats[] = {f1, f2};
    if (updateUniformLocation(location, floats, sizeof(floats))) glUniform2f(location, f1, f2);
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3) {
    const GLfloat floats[] = {f1, f2, f3};
    if (updateUniformLocation(location, floats, sizeof(floats))) glUniform3f(location, f1, f2, f3);
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4) {
    const GLfloat floats[] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, floats, sizeof(floats))) glUniform4f(location, f1, f2, f3, f4);
}

void GLProgram::setUniformLocationWith1fv(GLint location, const GLfloat* floats,
                                          unsigned int numberOfArrays) {
    if (updateUniformLocation(location, floats, sizeof(float) * numberOfArrays)) {
        glUniform1fv(location, numberOfArrays, floats);
    }
}

void GLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* floats,
                                          unsigned int numberOfArrays) {
    // The count is in vectors, not floats: 3 vectors of 2 floats compare and store 24 bytes.
    if (updateUniformLocation(location, floats, sizeof(float) * 2 * numberOfArrays)) {
        glUniform2fv(location, numberOfArrays, floats);
    }
}

void GLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* floats,
                                          unsigned int numberOfArrays) {
    if (updateUniformLocation(location, floats, sizeof(float) * 3 * numberOfArrays)) {
        glUniform3fv(location, numberOfArrays, floats);
    }
}

void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats,
                                          unsigned int numberOfArrays) {
    if (updateUniformLocation(location, floats, sizeof(float) * 4 * numberOfArrays)) {
        glUniform4fv(location, numberOfArrays, floats);
    }
}

void GLProgram::setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices) {
    if (updateUniformLocation(location, matrixArray, sizeof(float) * 9 * numberOfMatrices)) {
        // OpenGL ES 2.0 accepts only GL_FALSE for the transpose argument, so the matrices have to
        // be column-major already.
        glUniformMatrix3fv(location, numberOfMatrices, GL_FALSE, matrixArray);
    }
}

void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices) {
    if (updateUniformLocation(location, matrixArray, sizeof(float) * 16 * numberOfMatrices)) {
        glUniformMatrix4fv(location, numberOfMatrices, GL_FALSE, matrixArray);
    }
}

void GLProgram::setUniformsForBuiltins() {
    setUniformsForBuiltins(Director::getInstance()->getMatrix(MatrixStackType::MODELVIEW));
}

// Meant for each draw, with this program in use. The projection and time come from the director,
// while the model-view matrix is the caller's, so a command can draw with the transform it
// recorded earlier. Unchanged matrices cost a comparison but no GL call.
void GLProgram::setUniformsForBuiltins(const Mat4& modelView) {
    // The director drawing now: a program may outlive the director it was made under.
    const Director* director = Director::getInstance();
    const Mat4& projection = director->getMatrix(MatrixStackType::PROJECTION);
    if (_flags.usesP) setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_P_MATRIX], projection.m, 1);
    if (_flags.usesMV) setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);
    if (_flags.usesMVP) {
        // The model-view matrix stands on the right because it applies to a vertex first.
        const Mat4 modelViewProjection = projection * modelView;
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MVP_MATRIX], modelViewProjection.m, 1);
    }
    if (_flags.usesNormal) {
        Mat4 rotation = modelView;
        // Elements 12 to 14 hold the translation, which must not move a direction. The inverse
        // transpose of the rest keeps normals perpendicular to surfaces under uneven scaling: a
        // scale of (2, 1, 1) gives the factors (0.5, 1, 1).
        rotation.m[12] = rotation.m[13] = rotation.m[14] = 0;
        Mat4 normalMatrix = rotation.getInversed();
        normalMatrix.transpose();
        // Takes the upper three rows of the first three columns, skipping elements 3, 7 and 11,
        // since a mat3 is passed as nine packed floats.
        const GLfloat normal[9] = {normalMatrix.m[0], normalMatrix.m[1], normalMatrix.m[2],
                                   normalMatrix.m[4], normalMatrix.m[5], normalMatrix.m[6],
                                   normalMatrix.m[8], normalMatrix.m[9], normalMatrix.m[10]};
        setUniformLocationWithMatrix3fv(_builtInUniforms[UNIFORM_NORMAL_MATRIX], normal, 1);
    }
    if (_flags.usesTime) {
        // Counts frames instead of reading a clock, so the value follows the frames drawn. After
        // 120 frames at an interval of 1/60 it is 2, and FN_Time becomes (0.2, 2, 4, 8).
        const float time = director->getTotalFrames() * director->getAnimationInterval();
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_TIME], time / 10.0f, time, time * 2, time * 4);
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_SIN_TIME], time / 8.0f, time / 4.0f, time / 2.0f,
                                 std::sin(time));
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_COS_TIME], time / 8.0f, time / 4.0f, time / 2.0f,
                                 std::cos(time));
    }
    if (_flags.usesRandom) {
        // Drawn one statement at a time, because C++ leaves the order in which function arguments
        // are evaluated open. Each call draws new numbers, so two draws in one frame get different
        // ones.
        const float r0 = randomUnit();
        const float r1 = randomUnit();
        const float r2 = randomUnit();
        const float r3 = randomUnit();
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_RANDOM01], r0, r1, r2, r3);
    }
}

std::string GLProgram::getDescription() const {
    // The shader names read 0 once link has released them, and all three read 0 under another
    // context.
    return stringFormat("<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                        reinterpret_cast<size_t>(this), _program.get(), _vertShader.get(), _fragShader.get());
}

}  // namespace fern
