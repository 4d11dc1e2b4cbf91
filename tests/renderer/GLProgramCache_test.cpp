/*
 * Checks the built-in shader programs handed out by the shared GLProgramCache, and the shared
 * GLProgramState made for a program. A table of shader names drives the loops: a program is
 * fetched by name, then asked for its link status, its attribute slots or its GL name, while a
 * second table pairs names with the user uniforms their states must carry. Programs and states
 * come as raw pointers from static lookups, and the tests release none of them. The reload test
 * depends on order: it notes pointers and GL names first, sends the configuration event, then
 * compares them by table index.
 */
#include <gtest/gtest.h>

#include <map>

#include "support/RenderTestKit.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"

using fern::GLProgram;
using fern::GLProgramCache;
using fern::GLProgramState;
using Name = fern::GLProgram::ShaderName;

namespace {

class GLProgramCacheTest : public fern_test::RenderTest {};

// The reload test keeps its notes in vectors indexed like this table, so the order may change
// between runs but not within one. The uniform test has a list of its own, which a name added here
// does not reach.
const char* const kAllNames[] = {
    Name::POSITION_TEXTURE_COLOR,
    Name::POSITION_TEXTURE_COLOR_NO_MVP,
    Name::POSITION_TEXTURE_ALPHA_TEST,
    Name::POSITION_TEXTURE_ALPHA_TEST_NO_MV,
    Name::POSITION_COLOR,
    Name::POSITION_COLOR_TEXASPOINTSIZE,
    Name::POSITION_COLOR_NO_MVP,
    Name::POSITION_TEXTURE,
    Name::POSITION_TEXTURE_U_COLOR,
    Name::POSITION_TEXTURE_A8_COLOR,
    Name::POSITION_U_COLOR,
    Name::POSITION_LENGTH_TEXTURE_COLOR,
    Name::LABEL_DISTANCEFIELD_NORMAL,
    Name::LABEL_DISTANCEFIELD_GLOW,
    Name::UI_GRAYSCALE,
    Name::LABEL_NORMAL,
    Name::LABEL_OUTLINE,
    Name::POSITION_3D,
    Name::POSITION_3D_TEXTURE,
    Name::SKINPOSITION_3D_TEXTURE,
    Name::POSITION_3D_NORMAL,
    Name::POSITION_3D_NORMAL_TEXTURE,
    Name::SKINPOSITION_3D_NORMAL_TEXTURE,
    Name::PARTICLE_3D_TEXTURE,
    Name::PARTICLE_3D_COLOR,
    Name::SKYBOX_3D,
    Name::TERRAIN_3D,
    Name::CAMERA_CLEAR,
};

// Asks GL itself instead of the wrapper. The status starts as GL_FALSE, so a query that fails and
// writes nothing counts as not linked.
GLint linkStatus(const GLProgram* program) {
    GLint status = GL_FALSE;
    glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &status);
    return status;
}

TEST_F(GLProgramCacheTest, AllTwentyEightBuiltInProgramsCompileAndLink) {
    // Ties the table to the number in the test's name: a name added or dropped shows here before
    // any program is looked up.
    ASSERT_EQ(std::size(kAllNames), 28u);
    GLProgramCache* cache = GLProgramCache::getInstance();
    for (const char* name : kAllNames) {
        GLProgram* program = cache->getGLProgram(name);
        // Has to be an ASSERT, as the lines after it dereference the pointer.
        ASSERT_NE(program, nullptr) << name;
        EXPECT_NE(program->getProgram(), 0u) << name;
        EXPECT_EQ(linkStatus(program), GL_TRUE) << name;
    }
    EXPECT_EQ(cache->getGLProgram("ShaderNoSuchThing"), nullptr);
    // GL holds an error until it is read, so one raised by a lookup above and not yet fetched
    // shows here.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Vertex data set up for one program can feed another only while shared attributes keep their
// slots: a_color at 1 passes, at 3 it would fail. Both spellings of the texture coordinate stand
// for slot 2. An attribute outside the map is passed over, since its slot is not fixed by this
// test.
TEST_F(GLProgramCacheTest, EveryProgramFeedsTheFixedAttributeLocations) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    for (const char* name : kAllNames) {
        GLProgram* program = cache->getGLProgram(name);
        for (const auto& entry : program->getVertexAttribs()) {
            const std::string& attribute = entry.first;
            static const std::map<std::string, GLuint> fixed = {
                {"a_position", 0}, {"a_color", 1}, {"a_texCoord", 2}, {"a_texcoord", 2}, {"a_normal", 6}};
            auto expected = fixed.find(attribute);
            if (expected != fixed.end()) {
                EXPECT_EQ(entry.second.index, expected->second) << name << " " << attribute;
            }
        }
    }
    // The loop says nothing about attributes a program lacks, so this makes sure the lower-case
    // spelling was really met there.
    EXPECT_NE(cache->getGLProgram(Name::POSITION_LENGTH_TEXTURE_COLOR)->findVertexAttrib("a_texcoord"),
              nullptr);
}

// User-uniform counts decide batching, so each program exposes exactly the uniforms its draws set.
TEST_F(GLProgramCacheTest, ProgramStatesCarryExactlyTheProgramsUserUniforms) {
    // The uniforms are the complete set. The count and the lookups prove it together: for u_color
    // and u_pointSize, a count of 2 with both found leaves no room for a third.
    struct Case {
        const char* name;
        std::vector<std::string> uniforms;
    } cases[] = {
        {Name::POSITION_TEXTURE_COLOR, {}},
        {Name::POSITION_TEXTURE_COLOR_NO_MVP, {}},
        {Name::POSITION_TEXTURE_ALPHA_TEST, {}},
        {Name::POSITION_TEXTURE_ALPHA_TEST_NO_MV, {}},
        {Name::POSITION_COLOR, {}},
        {Name::POSITION_COLOR_TEXASPOINTSIZE, {}},
        {Name::POSITION_COLOR_NO_MVP, {}},
        {Name::POSITION_TEXTURE, {}},
        {Name::POSITION_TEXTURE_U_COLOR, {"u_color"}},
        {Name::POSITION_TEXTURE_A8_COLOR, {}},
        {Name::POSITION_U_COLOR, {"u_color", "u_pointSize"}},
        {Name::POSITION_LENGTH_TEXTURE_COLOR, {}},
        {Name::LABEL_DISTANCEFIELD_NORMAL, {"u_textColor"}},
        {Name::LABEL_DISTANCEFIELD_GLOW, {"u_effectColor", "u_textColor"}},
        {Name::UI_GRAYSCALE, {}},
        {Name::LABEL_NORMAL, {"u_textColor"}},
        {Name::LABEL_OUTLINE, {"u_effectColor", "u_textColor"}},
        {Name::CAMERA_CLEAR, {"depth"}},
    };
    for (const Case& c : cases) {
        GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(c.name);
        ASSERT_NE(state, nullptr) << c.name;
        EXPECT_EQ(state->getUniformCount(), c.uniforms.size()) << c.name;
        for (const std::string& uniform : c.uniforms) {
            EXPECT_NE(state->getUniformValue(uniform), nullptr) << c.name << " " << uniform;
        }
    }
    GLProgramState* alphaTest =
        GLProgramState::getOrCreateWithGLProgramName(Name::POSITION_TEXTURE_ALPHA_TEST);
    // This uniform falls between the two groups: its FN_ prefix keeps it out of the state's
    // values, and it has no built-in slot either, so whoever draws with the program must set it
    // through its location.
    EXPECT_EQ(alphaTest->getUniformValue("FN_alpha_value"), nullptr);
    GLProgram* alphaProgram = alphaTest->getGLProgram();
    EXPECT_NE(alphaProgram->getUniformLocation("FN_alpha_value"), -1)
        << "declared and used, reachable by name";
    // Slots of built-ins the program does not use hold -1. They pass too, because the location
    // compared with was just shown not to be -1.
    for (int i = 0; i < GLProgram::UNIFORM_MAX; ++i) {
        EXPECT_NE(alphaProgram->getUniformLocationForBuiltin(i),
                  alphaProgram->getUniformLocation("FN_alpha_value"));
    }
}

TEST_F(GLProgramCacheTest, OneSharedStatePerProgram) {
    GLProgramState* first = GLProgramState::getOrCreateWithGLProgramName(Name::POSITION_TEXTURE_U_COLOR);
    GLProgramState* second = GLProgramState::getOrCreateWithGLProgramName(Name::POSITION_TEXTURE_U_COLOR);
    EXPECT_EQ(first, second);
    // Two lookups leave the count at 1, so a lookup lends the state and adds no reference for the
    // caller.
    EXPECT_EQ(first->getReferenceCount(), 1u) << "the cache holds the only reference";
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(first->getGLProgram()), first);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("ShaderNoSuchThing"), nullptr);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(nullptr), nullptr);
}

// In place means that the GLProgram object stays and its GL program is replaced. Pointers held by
// states and nodes remain good across the event, but a GL name copied out beforehand goes stale
// for the three lit programs.
TEST_F(GLProgramCacheTest, LoadingTheConfigurationRebuildsTheLitProgramsInPlace) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    std::vector<GLProgram*> programs;
    std::vector<GLuint> names;
    for (const char* name : kAllNames) {
        programs.push_back(cache->getGLProgram(name));
        names.push_back(programs.back()->getProgram());
    }
    fern::EventCustom loaded("config_file_loaded");
    // The comparison follows at once, so the rebuild has to be finished when dispatchEvent
    // returns.
    fern::Director::getInstance()->getEventDispatcher()->dispatchEvent(&loaded);

    for (size_t i = 0; i < std::size(kAllNames); ++i) {
        // A std::string, so that the comparisons with the lit names below compare text and not
        // pointers.
        const std::string name = kAllNames[i];
        GLProgram* program = cache->getGLProgram(name);
        EXPECT_EQ(program, programs[i]) << name;
        const bool lit = name == Name::POSITION_3D_NORMAL || name == Name::POSITION_3D_NORMAL_TEXTURE ||
                         name == Name::SKINPOSITION_3D_NORMAL_TEXTURE;
        if (lit) {
            EXPECT_NE(program->getProgram(), names[i]) << name;
            EXPECT_EQ(linkStatus(program), GL_TRUE) << name;
        } else {
            EXPECT_EQ(program->getProgram(), names[i]) << name;
        }
    }
}

TEST_F(GLProgramCacheTest, TheLightHeaderDefinesTheConfiguredLightCounts) {
    // Compared byte for byte, with the blanks before the line ends. The line breaks matter to the
    // shader compiler, as a #define must stand on a line of its own.
    EXPECT_EQ(GLProgramCache::getInstance()->getShaderMacrosForLight(),
              "\n#define MAX_DIRECTIONAL_LIGHT_NUM 1 \n\n#define MAX_POINT_LIGHT_NUM 1 \n\n#define "
              "MAX_SPOT_LIGHT_NUM 1 \n");
}

}  // namespace
