/*
 * Follows values from a GLProgramState to the GL calls that carry them, and then to pixels drawn
 * through a Pass. A test stores values in a state, starts a GLRecorder and applies the state, so
 * that the recorder sees the calls of the apply and not those of the setup. States made with
 * makeOwned belong to one test, while those looked up by program name are shared, along with
 * whatever is set on them. The GL state cache is shared too, which is why tests clear programs,
 * arrays or textures through it around their checks.
 */
#include <gtest/gtest.h>

#include "support/RenderTestKit.h"
#include "support/SceneTestKit.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "renderer/BufferDraw.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/IndexBuffer.h"
#include "renderer/Pass.h"
#include "renderer/VertexAttribBinding.h"
#include "renderer/VertexBuffer.h"
#include "scene/Node.h"

using fern::GLProgram;
using fern::GLProgramState;
using fern::Mat4;
using fern::Vec4;
using fern_test::GLRecorder;
using fern_test::makeOwned;
using Name = fern::GLProgram::ShaderName;

namespace {

class GLProgramStateTest : public fern_test::RenderTest {
protected:
    void TearDown() override {
        // Emptied before the base class tears down, so that objects left in the pool are released
        // while what the base set up still stands. Left to the member's own destructor, that would
        // come after TearDown.
        pool.clear();
        RenderTest::TearDown();
    }
    fern::AutoreleasePool pool{"program state test"};
};

// Both uniforms feed gl_Position for a reason: a linker may drop a uniform that has no effect, and
// the tests count on five user uniforms, these two and the three of the fragment stage.
constexpr const char* kVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_matrix;
uniform mat3 u_basis;
varying vec4 v_color;
void main() {
    gl_Position = FN_MVPMatrix * u_matrix * a_position + vec4(u_basis[0], 0.0);
    v_color = a_color;
}
)";

// Reading element 1, the last one, keeps the whole array of two in use, so that both floats can be
// sent.
constexpr const char* kFragment = R"(
uniform vec4 u_tint;
uniform float u_levels[2];
uniform sampler2D u_detail;
varying vec4 v_color;
void main() {
    gl_FragColor = v_color * u_tint * u_levels[1] * texture2D(u_detail, vec2(0.5));
}
)";

// The order is fixed: locations exist once the program is linked, so updateUniforms comes last.
// The checks are EXPECT because an ASSERT cannot be used in a function that returns a value.
fern_test::Owned<GLProgram> buildProgram() {
    auto program = makeOwned<GLProgram>();
    EXPECT_TRUE(program->initWithByteArrays(kVertex, kFragment));
    EXPECT_TRUE(program->link());
    program->updateUniforms();
    return program;
}

TEST_F(GLProgramStateTest, ApplyGoesProgramBuiltInsAttributesUniforms) {
    auto program = buildProgram();
    auto state = makeOwned<GLProgramState>();
    state->init(program.get());
    EXPECT_EQ(state->getUniformCount(), 5u);
    static const float positions[] = {0, 0, 0};  // GL keeps the client pointer past this test body
    state->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, 0, positions);
    state->getUniformValue("u_tint")->setVec4(Vec4(1, 0.5f, 0.25f, 1));

    // With no program current in the state cache, apply has to issue glUseProgram. Were this one
    // still current, the cache could skip the call and the trace would start with something else.
    fern::GL::useProgram(0);
    GLRecorder gl;
    state->apply(Mat4());
    // The trace keeps the named calls in the order they were made. The program must come first,
    // because glUniform calls go to whichever program is current.
    const std::vector<std::string> order =
        gl.trace({"glUseProgram", "glUniformMatrix4fv", "glEnableVertexAttribArray", "glVertexAttribPointer",
                  "glUniform4f"});
    ASSERT_GE(order.size(), 5u);
    // A search with rfind from position 0 can match at the start alone, so a result of 0 means
    // that the call begins with this text.
    EXPECT_EQ(order[0].rfind("glUseProgram", 0), 0u);
    const std::string mvp =
        std::to_string(program->getUniformLocationForBuiltin(GLProgram::UNIFORM_MVP_MATRIX));
    EXPECT_EQ(order[1].rfind("glUniformMatrix4fv(" + mvp, 0), 0u);
    EXPECT_EQ(order[2], "glEnableVertexAttribArray(0)");
    EXPECT_EQ(order[3].rfind("glVertexAttribPointer(0, 3", 0), 0u);
    EXPECT_EQ(order.back().rfind("glUniform4f", 0), 0u);
    // One bit for each attribute location: a_position is at 0, which gives 1 << 0 = 1.
    EXPECT_EQ(state->getVertexAttribsFlags(), 1u);
    // Turns the array off again, so that a later draw does not read the client positions.
    fern::GL::enableVertexAttribs(0);
}

TEST_F(GLProgramStateTest, ValuesApplyByTheUniformsType) {
    auto program = buildProgram();
    auto state = makeOwned<GLProgramState>();
    state->init(program.get());
    const float levels[] = {0.25f, 0.75f};
    state->getUniformValue("u_levels")->setFloatv(2, levels);
    // Texture name 77 on unit 3: the sampler uniform is sent the unit, 3, and the name goes to
    // glBindTexture after GL_TEXTURE3 is made active. The number needs no real texture, as nothing
    // is drawn.
    state->getUniformValue("u_detail")->setTexture(77, 3);
    Mat4 matrix;
    matrix.translate(1, 2, 3);
    state->getUniformValue("u_matrix")->setMat4(matrix);
    state->getUniformValue("u_basis")->setFloat(1);  // a value of a type the state does not apply

    GLRecorder gl;
    state->applyUniforms();
    EXPECT_EQ(gl.count("glUniform1fv", {static_cast<double>(program->getUniformLocation("u_levels")), 2}), 1);
    EXPECT_EQ(gl.count("glUniform1i", {static_cast<double>(program->getUniformLocation("u_detail")), 3}), 1);
    EXPECT_EQ(gl.count("glActiveTexture", {GL_TEXTURE3}), 1);
    EXPECT_EQ(gl.count("glBindTexture", {GL_TEXTURE_2D, 77}), 1);
    EXPECT_EQ(
        gl.count("glUniformMatrix4fv", {static_cast<double>(program->getUniformLocation("u_matrix")), 1}), 1);
    // The uniform is a mat3 and the stored value a float. Neither the call for the uniform's type
    // nor the one for the value's type is made.
    EXPECT_EQ(gl.count("glUniformMatrix3fv"), 0);
    EXPECT_EQ(gl.count("glUniform1f"), 0);

    gl.clear();
    state->applyUniforms();
    // An empty record covers the texture as well: unit 3 still has 77, so neither the unit nor the
    // binding is touched again.
    EXPECT_TRUE(gl.calls().empty()) << "nothing changed since";

    int called = 0;
    // The callback takes the place of a stored value and runs during the apply. It refers to
    // locals of this test, which is sound as setVec4 below drops it before they go out of scope.
    state->getUniformValue("u_tint")->setCallback([&](GLProgram* p, fern::UniformInfo* uniform) {
        EXPECT_EQ(p, program.get());
        EXPECT_EQ(uniform->name, "u_tint");
        ++called;
    });
    state->applyUniforms();
    EXPECT_EQ(called, 1);
    state->getUniformValue("u_tint")->setVec4(Vec4(1, 1, 1, 1));  // drops the callback
    state->applyUniforms();
    EXPECT_EQ(called, 1);
    fern::GL::bindTexture2DN(0, 0);
}

TEST_F(GLProgramStateTest, UnknownNamesAreIgnored) {
    auto program = buildProgram();
    auto state = makeOwned<GLProgramState>();
    state->init(program.get());
    EXPECT_EQ(state->getUniformValue("u_absent"), nullptr);
    // A set by an unknown name must not add an entry, or the count would grow to 6 and with it the
    // uniforms that decide batching.
    state->setUniformFloat("u_absent", 1);
    EXPECT_EQ(state->getUniformCount(), 5u);
    state->setVertexAttribPointer("a_absent", 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    EXPECT_EQ(state->getVertexAttribsFlags(), 0u);
}

// With no attribute set, even a call that may switch arrays makes no GL call. Code that sets its
// own vertex pointers relies on this, since its arrays stay as they were.
TEST_F(GLProgramStateTest, StatesWithoutEnabledAttributesApplyNoneAtAll) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(Name::POSITION_TEXTURE_COLOR_NO_MVP);
    GLRecorder gl;
    state->applyAttributes(true);
    EXPECT_TRUE(gl.calls().empty());
    EXPECT_EQ(state->getVertexAttribsFlags(), 0u);
}

TEST_F(GLProgramStateTest, NodesSharingAProgramShareItsValues) {
    GLProgram* program = fern::GLProgramCache::getInstance()->getGLProgram(Name::POSITION_U_COLOR);
    auto first = makeOwned<fern::Node>();
    auto second = makeOwned<fern::Node>();
    first->setGLProgram(program);
    second->setGLProgram(program);
    ASSERT_EQ(first->getGLProgramState(), second->getGLProgramState());
    // Set through the first node and applied through the second: the 7 arrives because both hold
    // the same state. A node that needs a value of its own needs a state of its own.
    first->getGLProgramState()->setUniformFloat("u_pointSize", 7);

    GLRecorder gl;
    second->getGLProgramState()->applyUniforms();
    EXPECT_EQ(gl.count("glUniform1f", {static_cast<double>(program->getUniformLocation("u_pointSize")), 7}),
              1);
}

TEST_F(GLProgramStateTest, AttributeCallbacksRunInsteadOfPointers) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(Name::POSITION_COLOR);
    std::vector<std::string> seen;
    state->setVertexAttribCallback(
        "a_color", [&](fern::VertexAttribInfo* attribute) { seen.push_back(attribute->name); });
    // a_color is at location 1, so a callback raises the same bit a pointer would: 1 << 1 = 2.
    EXPECT_EQ(state->getVertexAttribsFlags(), 2u);
    GLRecorder gl;
    state->applyAttributes(false);
    EXPECT_EQ(seen, std::vector<std::string>{"a_color"});
    EXPECT_EQ(gl.count("glEnableVertexAttribArray"), 0) << "asked to leave the arrays alone";
    EXPECT_EQ(gl.count("glVertexAttribPointer"), 0);
}

// A red quad through the mesh path: buffers, an attribute binding and a pass, with or without vertex array
// objects.
template <class Fixture>
class MeshPathTest : public Fixture {
protected:
    void drawThroughPass() {
        // A pool of its own, so that what is autoreleased in here goes when the function returns,
        // before the fixture tears down.
        fern::AutoreleasePool pool("mesh path");
        const fern_test::SquareBuffers square =
            fern_test::makeSquareBuffers(100, 100, 100, fern::Color4B::RED);
        fern::VertexBuffer* vertexBuffer = square.vertices;
        fern::IndexBuffer* indexBuffer = square.indices;

        GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(Name::POSITION_COLOR);
        const std::vector<fern::VertexStreamAttribute> streams = fern_test::SquareBuffers::streams();
        fern::VertexAttribBinding* binding =
            fern::VertexAttribBinding::create(vertexBuffer, indexBuffer, streams, state);
        ASSERT_NE(binding, nullptr);
        EXPECT_EQ(fern::VertexAttribBinding::create(vertexBuffer, indexBuffer, streams, state), binding)
            << "a live binding is shared";
        // Position at location 0 and colour at 1: 1 + 2 = 3.
        EXPECT_EQ(binding->getVertexAttribsFlags(), 3u);
        // Holds in both fixtures: a vertex array name exists exactly when the configuration says
        // such objects can be used.
        EXPECT_EQ(binding->getVAOName() != 0, fern::Configuration::getInstance()->supportsShareableVAO());

        auto target = makeOwned<fern::Node>();
        target->setGLProgramState(state);
        fern::Material* material = fern::Material::create(target.get());
        fern::Technique* technique = fern::Technique::create(material);
        fern::Pass* pass = fern::Pass::create(technique);
        technique->addPass(pass);
        material->setTechnique(technique);
        pass->setVertexAttribBinding(binding);
        // The pass was handed no node. It finds the target through its technique and the material
        // that technique belongs to.
        EXPECT_EQ(pass->getTarget(), target.get());

        // Source times one plus nothing of what was there, so the pixel read back is the plain
        // red. With the depth test off, old depth values cannot hide the quad.
        fern::GL::blendFunc(GL_ONE, GL_ZERO);
        glDisable(GL_DEPTH_TEST);
        // The draw has to come between bind and unbind, through the object bind returns. Six
        // indices make the two triangles of the square.
        const fern::BufferDraw buffers = pass->bind(Mat4());
        EXPECT_TRUE(buffers.drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0))
            << "from the binding's buffers";
        pass->unbind();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(this->readPixel(150, 150), (Pixel{255, 0, 0, 255}));
        // A pixel outside the square, still black, tells a proper draw from one that floods the
        // target.
        EXPECT_EQ(this->readPixel(50, 50), (Pixel{0, 0, 0, 255}));
        // Starts at -1, so that a failed query is not taken for "none bound". A buffer left bound
        // would turn the client pointers of later draws into offsets into it.
        GLint arrayBuffer = -1;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        EXPECT_EQ(arrayBuffer, 0);
        fern::GL::enableVertexAttribs(0);
    }
};

using MeshPathWithVAO = MeshPathTest<fern_test::RenderTest>;
using MeshPathWithoutVAO = MeshPathTest<fern_test::RenderTestWithoutVAO>;

TEST_F(MeshPathWithVAO, APassDrawsThroughItsBinding) {
    // Without this check a fixture that failed to set up its case would run the other path, and
    // both tests would pass on the same code.
    ASSERT_TRUE(fern::Configuration::getInstance()->supportsShareableVAO());
    drawThroughPass();
}

TEST_F(MeshPathWithoutVAO, APassDrawsThroughItsBinding) {
    ASSERT_FALSE(fern::Configuration::getInstance()->supportsShareableVAO());
    drawThroughPass();
}

}  // namespace
