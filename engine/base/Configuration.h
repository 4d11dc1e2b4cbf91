#pragma once

#include <GLES2/gl2.h>

#include <string>

#include "base/Ref.h"
#include "base/Value.h"

namespace fern {

class EventCustom;

// The engine's build facts and what the GPU offers, plus named values read with defaults.
class Configuration : public Ref {
public:
    static Configuration* getInstance();
    static void destroyInstance();

    ~Configuration() override;

    bool init();
    // Needs a current GL context.
    void gatherGPUInfo();

    bool checkForGLExtension(const std::string& searchName) const;
    // The stored value, or `defaultValue` itself when the key is absent: keep the default alive.
    const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
    // Puts a named value in place of its readers' default.
    void setValue(const std::string& key, const Value& value);
    std::string getInfo() const;

    int getMaxTextureSize() const { return _maxTextureSize; }
    // Texture units all shader stages together can sample from.
    int getMaxTextureUnits() const { return _maxTextureUnits; }
    // Samples a multisampled render buffer may have; 0 when the GPU has no multisampling.
    int getMaxSamplesAllowed() const { return _maxSamplesAllowed; }
    bool supportsNPOT() const { return _supportsNPOT; }
    bool supportsPVRTC() const { return _supportsPVRTC; }
    // Compressed ETC1 and S3TC images are always decoded in software on this platform.
    bool supportsETC() const { return false; }
    bool supportsS3TC() const { return false; }
    bool supportsATITC() const { return _supportsATITC; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return _supportsDiscardFramebuffer; }
    bool supportsShareableVAO() const { return _supportsShareableVAO; }
    int getMaxSupportDirLightInShader() const { return _maxDirLightInShader; }
    int getMaxSupportPointLightInShader() const { return _maxPointLightInShader; }
    int getMaxSupportSpotLightInShader() const { return _maxSpotLightInShader; }

private:
    Configuration();

    GLint _maxTextureSize = 0;
    bool _supportsPVRTC = false;
    bool _supportsETC1 = false;
    bool _supportsS3TC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsShareableVAO = false;
    GLint _maxSamplesAllowed = 0;
    GLint _maxTextureUnits = 0;
    // The driver's own string, valid while the context lives.
    const char* _glExtensions = nullptr;
    int _maxDirLightInShader = 1;
    int _maxPointLightInShader = 1;
    int _maxSpotLightInShader = 1;
    ValueMap _valueDict;
    EventCustom* _loadedEvent = nullptr;
};

const char* engineVersion();

}  // namespace fern
