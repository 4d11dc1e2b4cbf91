/*
 * Builds small GLProgram objects from shader text and checks compiling, linking, the uniform and
 * attribute tables, the memory of values already sent, and reset. The usual path is
 * initWithByteArrays, link and updateUniforms, which the build helper runs in that order, and then
 * use before uniforms are set. Tests of failures or of a single stage stop partway along it.
 * Results are read back from GL, counted by a GLRecorder, or seen as a drawn pixel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "support/RenderTestKit.h"
#include "support/SceneTestKit.h"
#include "base/Director.h"
#include "math/Mat4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

using fern::GLProgram;
using fern::Mat4;
using fern_test::GLRecorder;
using fern_test::makeOwned;

namespace {

class GLProgramTest : public fern_test::RenderTest {};

// FN_MVPMatrix is used without a declaration here, so the text GLProgram puts before a source has
// to supply it.
constexpr const char* kPlainVertex = R"(
attribute vec4 a_position;
void main() {
    gl_Position = FN_MVPMatrix * a_position;
}
)";

constexpr const char* kWhiteFragment = R"(
void main() {
    gl_FragColor = vec4(1.0);
}
)";

// A linked program from sources, owned by the test.
fern_test::Owned<GLProgram> build(const char* vertex, const char* fragment, const std::string& defines = "") {
    auto program = makeOwned<GLProgram>();
    EXPECT_TRUE(program->initWithByteArrays(vertex, fragment, defines));
    EXPECT_TRUE(program->link());
    program->updateUniforms();
    return program;
}

// GL writes as many floats as the uniform has, whatever the vector's size, so count must not be
// smaller: 4 for a vec4, 9 for a mat3, 16 for a mat4. The filler of -99 shows up a value GL did
// not write.
std::vector<float> uniformFloats(const GLProgram& program, const char* name, size_t count) {
    std::vector<float> values(count, -99);
    glGetUniformfv(program.getProgram(), program.getUniformLocation(name), values.data());
    return values;
}

TEST_F(GLProgramTest, DefinesBecomeOneLinePerEntry) {
    const char* fragment = R"(
void main() {
#if defined(A) && A == 1 && defined(B)
    gl_FragColor = vec4(1.0);
#else
    gl_FragColor = vec4(0.0);
#endif
}
)";
    // The entries are split at the semicolon into "#define A 1" and "#define B". The shader paints
    // white only if both arrived and A is 1, so one pixel proves the two of them.
    auto program = build(kPlainVertex, fragment, "A 1;B");
    fern_test::drawQuad(fern::GLProgramState::getOrCreateWithGLProgram(program.get()),
                        fern_test::makeQuad(0, 0, 100, 100));
    EXPECT_EQ(readPixel(50, 50), (Pixel{255, 255, 255, 255}));

    // A trailing separator leaves an empty "#define " line, which does not compile.
    auto broken = makeOwned<GLProgram>();
    EXPECT_FALSE(broken->initWithByteArrays(kPlainVertex, fragment, "A 1;"));
}

// The two failures belong to different steps: an undeclared name is caught while compiling, in
// initWithByteArrays, and a mismatch between stages not before link. Callers have to check both
// results.
TEST_F(GLProgramTest, CompileAndLinkFailuresAreReportedNotHidden) {
    auto badSource = makeOwned<GLProgram>();
    EXPECT_FALSE(badSource->initWithByteArrays(kPlainVertex, "void main() { gl_FragColor = nonsense; }"));

    // Both stages compile, but the fragment stage reads a varying the vertex stage never writes.
    const char* unmatched = R"(
varying vec4 v_missing;
void main() {
    gl_FragColor = v_missing;
}
)";
    auto unlinked = makeOwned<GLProgram>();
    // An ASSERT, so that the failure expected next can only be the link's.
    ASSERT_TRUE(unlinked->initWithByteArrays(kPlainVertex, unmatched));
    EXPECT_FALSE(unlinked->link());
}

TEST_F(GLProgramTest, AProgramWithoutAFragmentSourceAttachesTheVertexStageOnly) {
    auto program = makeOwned<GLProgram>();
    // A null fragment source is accepted and skipped. No link is tried, as GL ES 2.0 needs both
    // stages for one.
    ASSERT_TRUE(program->initWithByteArrays(kPlainVertex, nullptr));
    GLint attached = 0;
    glGetProgramiv(program->getProgram(), GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 1);
}

TEST_F(GLProgramTest, UniformTablesSkipBuiltInsAndNameArraysWithoutTheirIndex) {
    const char* vertex = R"(
attribute vec4 a_position;
attribute vec4 a_blendWeight;
uniform vec4 u_palette[3];
void main() {
    gl_Position = FN_MVPMatrix * a_position + u_palette[int(a_blendWeight.x)];
}
)";
    const char* fragment = R"(
uniform float FN_alpha_value;
uniform float u_level;
void main() {
    gl_FragColor = vec4(u_level, FN_alpha_value, 0.0, 1.0);
}
)";
    auto program = build(vertex, fragment);
    // GL reports an array under the name of its first element, "u_palette[0]", and the table drops
    // the index. The size counts elements, so it is 3 and not the 12 floats they hold.
    const fern::UniformInfo* palette = program->findUniform("u_palette");
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->size, 3);
    EXPECT_EQ(palette->type, static_cast<GLenum>(GL_FLOAT_VEC4));
    EXPECT_EQ(palette->location, program->getUniformLocation("u_palette"));
    EXPECT_NE(program->findUniform("u_level"), nullptr);
    // Four uniforms are in use. FN_MVPMatrix and FN_alpha_value are left out, which leaves
    // u_palette and u_level.
    EXPECT_EQ(program->getUniforms().size(), 2u) << "FN_ names are never user uniforms";

    EXPECT_NE(program->getUniformLocationForBuiltin(GLProgram::UNIFORM_MVP_MATRIX), -1);
    // The shader does not use this matrix, so its location is -1, the value for which GL ignores a
    // set.
    EXPECT_EQ(program->getUniformLocationForBuiltin(GLProgram::UNIFORM_P_MATRIX), -1);
    EXPECT_EQ(program->findVertexAttrib("a_position")->index, 0u);
    EXPECT_NE(program->findVertexAttrib("a_blendWeight"), nullptr) << "placed by the linker";
    EXPECT_EQ(program->findVertexAttrib("a_color"), nullptr);
}

TEST_F(GLProgramTest, UnchangedUniformValuesAreNotSentAgain) {
    auto program = build(kPlainVertex, kWhiteFragment);
    // Uniform calls go to the current program, so this has to come before the first set.
    program->use();
    GLRecorder gl;
    Mat4 modelView;
    modelView.translate(10, 0, 0);
    // The shader uses one built-in, so a set sends one matrix at most. The first call sends it,
    // the second finds it equal, and the third, with x moved from 10 to 11, sends again.
    program->setUniformsForBuiltins(modelView);
    program->setUniformsForBuiltins(modelView);
    EXPECT_EQ(gl.count("glUniformMatrix4fv"), 1);
    modelView.translate(1, 0, 0);
    program->setUniformsForBuiltins(modelView);
    EXPECT_EQ(gl.count("glUniformMatrix4fv"), 2);

    // The cache is keyed by location only: a longer value grows it, a shorter one compares its front.
    gl.clear();
    // Returns whether the bytes differ from those kept for the location, and keeps the new ones.
    // It makes no GL call itself, so 40 need not be a location of this program.
    EXPECT_TRUE(program->updateUniformLocation(40, "abcd", 4));
    EXPECT_FALSE(program->updateUniformLocation(40, "abcd", 4));
    EXPECT_TRUE(program->updateUniformLocation(40, "abcdefgh", 8));
    EXPECT_FALSE(program->updateUniformLocation(40, "abcdefgh", 8));
    EXPECT_FALSE(program->updateUniformLocation(40, "abcd", 4));
    EXPECT_TRUE(program->updateUniformLocation(40, "xbcd", 4));
    // After "abcdefgh", the four bytes "xbcd" replaced the front alone, so the kept value is
    // "xbcdefgh" and this one equals it.
    EXPECT_FALSE(program->updateUniformLocation(40, "xbcdefgh", 8)) << "the tail was kept";
    // A location of -1 is turned away before any comparison, so a uniform the program lacks costs
    // neither memory nor a GL call.
    EXPECT_FALSE(program->updateUniformLocation(-1, "abcd", 4));
    program->setUniformLocationWith1f(-1, 1);
    EXPECT_TRUE(gl.calls().empty());
}

TEST_F(GLProgramTest, BuiltInsFollowTheDirector) {
    const char* vertex = R"(
attribute vec4 a_position;
attribute vec3 a_normal;
varying vec4 v_color;
void main() {
    gl_Position = FN_PMatrix * FN_MVMatrix * a_position;
    v_color = vec4(FN_NormalMatrix * a_normal, 1.0) + FN_Time + FN_SinTime + FN_CosTime + FN_Random01;
}
)";
    const char* fragment = R"(
varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";
    auto program = build(vertex, fragment);
    fern::Director* director = fern::Director::getInstance();
    // Frames are drawn first so that the time is not 0, for which the checks on FN_Time could not
    // tell one factor from another.
    for (int i = 0; i < 3; ++i) director->drawScene();
    // Pausing sets the interval to 0.25, which a float holds exactly. It must stay paused until
    // the built-ins are set, as they take the interval at that moment. After 3 frames t would be
    // 0.75, and FN_Time would hold 0.075, 0.75 and 3 in the elements checked.
    director->pause();
    ASSERT_FLOAT_EQ(director->getAnimationInterval(), 0.25f);
    const float t = director->getTotalFrames() * 0.25f;

    Mat4 modelView;
    // The matrix is stored by columns: 0, 5 and 10 are the scale on the diagonal, 12 to 14 the
    // translation.
    modelView.m[0] = 2;
    modelView.m[5] = 4;
    modelView.m[10] = 8;
    modelView.m[12] = 5;
    modelView.m[13] = 6;
    modelView.m[14] = 7;
    program->use();
    program->setUniformsForBuiltins(modelView);
    director->resume();

    const std::vector<float> time = uniformFloats(*program, "FN_Time", 4);
    EXPECT_FLOAT_EQ(time[0], t / 10);
    EXPECT_FLOAT_EQ(time[1], t);
    EXPECT_FLOAT_EQ(time[3], t * 4);
    EXPECT_FLOAT_EQ(uniformFloats(*program, "FN_SinTime", 4)[3], std::sin(t));
    EXPECT_FLOAT_EQ(uniformFloats(*program, "FN_CosTime", 4)[3], std::cos(t));
    // The values differ from call to call, so their range is what can be checked: 0 may occur, 1
    // may not.
    for (float r : uniformFloats(*program, "FN_Random01", 4)) {
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 1);
    }
    // The normal matrix undoes the scale and ignores the translation.
    const std::vector<float> normal = uniformFloats(*program, "FN_NormalMatrix", 9);
    // Scales of 2, 4 and 8 become 1/2, 1/4 and 1/8. In nine floats the diagonal sits at 0, 4 and
    // 8, and element 1 lies off it.
    EXPECT_FLOAT_EQ(normal[0], 0.5f);
    EXPECT_FLOAT_EQ(normal[4], 0.25f);
    EXPECT_FLOAT_EQ(normal[8], 0.125f);
    EXPECT_FLOAT_EQ(normal[1], 0);
    const std::vector<float> mv = uniformFloats(*program, "FN_MVMatrix", 16);
    // Compared bit for bit, because this matrix is passed on without any arithmetic.
    EXPECT_EQ(std::memcmp(mv.data(), modelView.m, sizeof(modelView.m)), 0);
}

TEST_F(GLProgramTest, ResetForgetsTheGLNamesAndSentValues) {
    auto program = build(kPlainVertex, kWhiteFragment);
    // Read before the reset, as afterwards the object no longer knows the name and the test could
    // not delete it.
    const GLuint name = program->getProgram();
    EXPECT_NE(name, 0u);
    EXPECT_TRUE(program->updateUniformLocation(3, "abcd", 4));
    program->reset();
    EXPECT_EQ(program->getProgram(), 0u);
    // A cleared slot holds 0, not the -1 of an absent uniform, so it does not tell whether the
    // shader uses the built-in.
    EXPECT_EQ(program->getUniformLocationForBuiltin(GLProgram::UNIFORM_MVP_MATRIX), 0);
    EXPECT_TRUE(program->updateUniformLocation(3, "abcd", 4)) << "the value cache was emptied";
    EXPECT_NE(program->findVertexAttrib("a_position"), nullptr) << "the tables stay";
    EXPECT_TRUE(glIsProgram(name)) << "the old GL program is left alone";
    // The reset gave up the name without deleting it, so the deletion falls to the test.
    glDeleteProgram(name);
}

TEST_F(GLProgramTest, DescriptionNamesTheAddressAndTheGLNames) {
    auto program = build(kPlainVertex, kWhiteFragment);
    char expected[128];
    // Both shader names read 0 because a linked program no longer holds its shaders. The address
    // has at least eight upper-case digits, and more where pointers are longer.
    std::snprintf(expected, sizeof(expected),
                  "<GLProgram = %08zX | Program = %i, VertexShader = 0, FragmentShader = 0>",
                  reinterpret_cast<size_t>(program.get()), program->getProgram());
    EXPECT_EQ(program->getDescription(), expected);
}

}  // namespace
