/*
 * Keeps a table of named values together with typed copies of the GPU's answers. Creation fills in
 * the build facts, gatherGPUInfo adds what the GL driver reports, and setValue adds or overwrites
 * entries. The typed getters read fields, not the table, so setValue does not change what they
 * return. Until gatherGPUInfo has run, the size and unit limits are 0 and extension checks answer
 * false.
 */
#include "base/Configuration.h"

#include <cstring>
#include <new>

#include "base/EventCustom.h"

namespace fern {

namespace {

Configuration* s_sharedConfiguration = nullptr;

// The GL_APPLE_framebuffer_multisample name; plain ES 2 drivers may not know it.
constexpr GLenum kMaxSamples = 0x8D57;

std::string glString(GLenum name) {
    const GLubyte* text = glGetString(name);
    // glGetString returns null on an error, and building a std::string from null is undefined.
    return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

const char* engineVersion() {
    return "fern-3.9";
}

Configuration* Configuration::getInstance() {
    if (!s_sharedConfiguration) {
        // When this allocation fails the result is null, and the next call tries again.
        s_sharedConfiguration = new (std::nothrow) Configuration();
        if (s_sharedConfiguration) s_sharedConfiguration->init();
    }
    return s_sharedConfiguration;
}

void Configuration::destroyInstance() {
    // Released, not deleted, so a holder that retained the object keeps it. The next getInstance
    // creates a new one, for which the GPU facts must be gathered again.
    if (s_sharedConfiguration) s_sharedConfiguration->release();
    s_sharedConfiguration = nullptr;
}

Configuration::Configuration() : _loadedEvent(new EventCustom("config_file_loaded")) {}

Configuration::~Configuration() {
    _loadedEvent->release();
}

bool Configuration::init() {
    _valueDict["fern.version"] = Value(engineVersion());
    _valueDict["fern.compiled_with_profiler"] = Value(false);
    _valueDict["fern.compiled_with_gl_state_cache"] = Value(true);
    _valueDict["fern.build_type"] = Value("RELEASE");
    return true;
}

void Configuration::gatherGPUInfo() {
    _valueDict["gl.vendor"] = Value(glString(GL_VENDOR));
    _valueDict["gl.renderer"] = Value(glString(GL_RENDERER));
    _valueDict["gl.version"] = Value(glString(GL_VERSION));

    // Not copied, unlike the strings above, so it must be fetched again for a new context. It also
    // has to be set before the extension lookups below.
    _glExtensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));

    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &_maxTextureSize);
    _valueDict["gl.max_texture_size"] = Value(static_cast<int>(_maxTextureSize));
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &_maxTextureUnits);
    _valueDict["gl.max_texture_units"] = Value(static_cast<int>(_maxTextureUnits));
    // A driver without the name leaves the value unwritten and raises an error; later error checks must
    // not see that error.
    _maxSamplesAllowed = 0;
    glGetIntegerv(kMaxSamples, &_maxSamplesAllowed);
    // GL can hold several error flags and each call clears one, hence the loop. Errors left by
    // earlier calls are discarded too.
    while (glGetError() != GL_NO_ERROR) {
    }
    _valueDict["gl.max_samples_allowed"] = Value(static_cast<int>(_maxSamplesAllowed));

    // Looks an extension up and records the answer under the given key.
    auto supports = [this](const char* key, const char* extension) {
        const bool supported = checkForGLExtension(extension);
        _valueDict[key] = Value(supported);
        return supported;
    };
    // The table and the field record what the driver lists; supportsETC and supportsS3TC answer
    // false whatever is found here.
    _supportsETC1 = supports("gl.supports_ETC1", "GL_OES_compressed_ETC1_RGB8_texture");
    _supportsS3TC = supports("gl.supports_S3TC", "GL_EXT_texture_compression_s3tc");
    _supportsATITC = supports("gl.supports_ATITC", "GL_AMD_compressed_ATC_texture");
    _supportsPVRTC = supports("gl.supports_PVRTC", "GL_IMG_texture_compression_pvrtc");
    // Set without asking the driver.
    _supportsNPOT = true;
    _valueDict["gl.supports_NPOT"] = Value(_supportsNPOT);
    _supportsBGRA8888 = supports("gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA888");
    _supportsDiscardFramebuffer = supports("gl.supports_discard_framebuffer", "GL_EXT_discard_framebuffer");
    // Written without a vendor prefix so that the substring search also finds
    // "GL_OES_vertex_array_object".
    _supportsShareableVAO = supports("gl.supports_vertex_array_object", "vertex_array_object");
}

bool Configuration::checkForGLExtension(const std::string& searchName) const {
    // A plain substring search: a name that is the beginning of a longer extension name matches as
    // well, and an empty name matches whenever a list is present.
    return _glExtensions && std::strstr(_glExtensions, searchName.c_str()) != nullptr;
}

const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const {
    const auto found = _valueDict.find(key);
    return found != _valueDict.end() ? found->second : defaultValue;
}

void Configuration::setValue(const std::string& key, const Value& value) {
    _valueDict[key] = value;
}

std::string Configuration::getInfo() const {
    return Value(_valueDict).getDescription();
}

}  // namespace fern
