/*
 * Checks the settings object that answers build facts from the start and graphics facts only after
 * a GL context has been queried. The plain tests expect zero limits, false flags and a missing
 * vendor, so they hold only while nothing has gathered GL facts into the shared instance. The
 * fixture tests run with a context and compare what was stored with what glGetString answers
 * there.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>

#include "base/Configuration.h"
#include "support/GLTestFixture.h"

using fern::Configuration;
using fern::Value;

namespace {

TEST(ConfigurationTest, BuildFactsAndNothingGatheredYet) {
    Configuration* config = Configuration::getInstance();
    EXPECT_EQ(config->getValue("fern.version").asString(), "fern-3.9");
    // The type is checked too, because a false answer alone would not show that the key is stored
    // as a boolean.
    EXPECT_EQ(config->getValue("fern.compiled_with_profiler").getType(), Value::Type::BOOLEAN);
    EXPECT_FALSE(config->getValue("fern.compiled_with_profiler").asBool());
    EXPECT_TRUE(config->getValue("fern.compiled_with_gl_state_cache").asBool());
    EXPECT_EQ(config->getValue("fern.build_type").asString(), "RELEASE");
    EXPECT_STREQ(fern::engineVersion(), "fern-3.9");

    // Before gathering, the limits read 0 and the support flags read false, so these getters alone
    // cannot tell "not gathered" from "not supported".
    EXPECT_EQ(config->getMaxTextureSize(), 0);
    EXPECT_EQ(config->getMaxTextureUnits(), 0);
    EXPECT_EQ(config->getMaxSamplesAllowed(), 0);
    EXPECT_FALSE(config->supportsNPOT());
    EXPECT_FALSE(config->supportsPVRTC());
    EXPECT_FALSE(config->supportsATITC());
    EXPECT_FALSE(config->supportsBGRA8888());
    EXPECT_FALSE(config->supportsDiscardFramebuffer());
    EXPECT_FALSE(config->supportsShareableVAO());
    // Extension names commonly start with this prefix, so even a loose substring search would find
    // it in a gathered list.
    EXPECT_FALSE(config->checkForGLExtension("GL_"));
    EXPECT_TRUE(config->getValue("gl.vendor").isNull());
    EXPECT_EQ(config->getMaxSupportDirLightInShader(), 1);
    EXPECT_EQ(config->getMaxSupportPointLightInShader(), 1);
    EXPECT_EQ(config->getMaxSupportSpotLightInShader(), 1);
}

TEST(ConfigurationTest, MissingKeyAnswersTheCallersOwnDefault) {
    const Value fps(60);
    const Value& answer = Configuration::getInstance()->getValue("fern.fps", fps);
    // Compares addresses: a missing key answers a reference to the caller's default, not a copy.
    // The default must therefore outlive the answer, which is why it is a named local here and not
    // a temporary.
    EXPECT_EQ(&answer, &fps);
}

TEST(ConfigurationTest, DestroyInstanceStartsAfresh) {
    Configuration* first = Configuration::getInstance();
    EXPECT_EQ(first->getReferenceCount(), 1u);
    // The old pointer is not used after this call; the instance has to be asked for again.
    Configuration::destroyInstance();
    EXPECT_EQ(Configuration::getInstance()->getValue("fern.version").asString(), "fern-3.9");
}

class GatheredConfigurationTest : public GLTestFixture {};

TEST_F(GatheredConfigurationTest, RecordsTheGPUOfThisContext) {
    Configuration* config = Configuration::getInstance();
    EXPECT_EQ(config->getValue("gl.vendor").asString(),
              reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    EXPECT_EQ(config->getValue("gl.renderer").asString(),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    EXPECT_EQ(config->getValue("gl.version").asString(),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    const Value& maxTextureSize = config->getValue("gl.max_texture_size");
    EXPECT_EQ(maxTextureSize.getType(), Value::Type::INTEGER);
    EXPECT_GT(maxTextureSize.asInt(), 0);
    EXPECT_EQ(config->getMaxTextureSize(), maxTextureSize.asInt());
    EXPECT_GT(config->getValue("gl.max_texture_units").asInt(), 0);
    EXPECT_EQ(config->getMaxTextureUnits(), config->getValue("gl.max_texture_units").asInt());
    // Unlike the two limits above, this one need not be positive, only an integer that agrees with
    // its getter.
    EXPECT_EQ(config->getValue("gl.max_samples_allowed").getType(), Value::Type::INTEGER);
    EXPECT_EQ(config->getMaxSamplesAllowed(), config->getValue("gl.max_samples_allowed").asInt());
    // Asking for the sample limit must leave no error behind, whatever the driver thinks of the name.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_TRUE(config->supportsNPOT());
    EXPECT_TRUE(config->getValue("gl.supports_NPOT").asBool());
    EXPECT_FALSE(config->supportsETC());
    EXPECT_FALSE(config->supportsS3TC());

    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Searches without a vendor prefix, so the extension counts under whichever prefix the driver
    // lists it.
    const bool listsVAO = extensions.find("vertex_array_object") != std::string::npos;
    EXPECT_EQ(config->supportsShareableVAO(), listsVAO);
    EXPECT_EQ(config->getValue("gl.supports_vertex_array_object").asBool(), listsVAO);
    EXPECT_EQ(config->supportsDiscardFramebuffer(),
              extensions.find("GL_EXT_discard_framebuffer") != std::string::npos);
    // Takes the first name in the list; without a space, find() gives npos and substr() takes the
    // whole text.
    EXPECT_TRUE(config->checkForGLExtension(extensions.substr(0, extensions.find(' '))));
    EXPECT_FALSE(config->checkForGLExtension("GL_NOT_AN_EXTENSION"));
}

TEST_F(GatheredConfigurationTest, InfoListsEveryKeyOnce) {
    const std::string info = Configuration::getInstance()->getInfo();
    EXPECT_EQ(info.rfind("\n{\n", 0), 0u) << info;
    const char* keys[] = {
        "fern.version",
        "fern.compiled_with_profiler",
        "fern.compiled_with_gl_state_cache",
        "fern.build_type",
        "gl.vendor",
        "gl.renderer",
        "gl.version",
        "gl.max_texture_size",
        "gl.max_texture_units",
        "gl.max_samples_allowed",
        "gl.supports_ETC1",
        "gl.supports_S3TC",
        "gl.supports_ATITC",
        "gl.supports_PVRTC",
        "gl.supports_NPOT",
        "gl.supports_BGRA8888",
        "gl.supports_discard_framebuffer",
        "gl.supports_vertex_array_object",
    };
    // Works by substring, so no key in the list may be contained in another.
    for (const char* key : keys) {
        const std::string quoted = std::string(key);
        const auto first = info.find(quoted);
        // Has to be fatal: npos + 1 wraps to 0, and the second search would start over.
        ASSERT_NE(first, std::string::npos) << key;
        EXPECT_EQ(info.find(quoted, first + 1), std::string::npos) << key;
    }
}

}  // namespace
