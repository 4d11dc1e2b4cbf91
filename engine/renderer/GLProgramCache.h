#pragma once

#include <string>
#include <unordered_map>

#include "base/Ref.h"

namespace fern {

class EventListenerCustom;
class GLProgram;

// The 28 built-in shader programs under their fixed names, compiled when the cache is first used.
class GLProgramCache : public Ref {
public:
    // The built-in programs, in the order they are built.
    enum {
        kShaderType_PositionTextureColor,
        kShaderType_PositionTextureColor_noMVP,
        kShaderType_PositionTextureColorAlphaTest,
        kShaderType_PositionTextureColorAlphaTestNoMV,
        kShaderType_PositionColor,
        kShaderType_PositionColorTextureAsPointsize,
        kShaderType_PositionColor_noMVP,
        kShaderType_PositionTexture,
        kShaderType_PositionTexture_uColor,
        kShaderType_PositionTextureA8Color,
        kShaderType_Position_uColor,
        kShaderType_PositionLengthTexureColor,
        kShaderType_LabelDistanceFieldNormal,
        kShaderType_LabelDistanceFieldGlow,
        kShaderType_UIGrayScale,
        kShaderType_LabelNormal,
        kShaderType_LabelOutline,
        kShaderType_3DPosition,
        kShaderType_3DPositionTex,
        kShaderType_3DSkinPositionTex,
        kShaderType_3DPositionNormal,
        kShaderType_3DPositionNormalTex,
        kShaderType_3DSkinPositionNormalTex,
        kShaderType_3DParticleTex,
        kShaderType_3DParticleColor,
        kShaderType_3DSkyBox,
        kShaderType_3DTerrain,
        kShaderType_CameraClear,
        kShaderType_MAX,
    };

    // Made on first use, with every built-in program; null when allocation fails.
    static GLProgramCache* getInstance();
    static void destroyInstance();

    ~GLProgramCache() override;

    // Builds the programs and rebuilds the lit ones whenever the configuration file is loaded.
    bool init();
    // Null for a name the cache lacks.
    GLProgram* getGLProgram(const std::string& key) const;

    void loadDefaultGLPrograms();
    // Builds built-in program `type` into `program`; a type out of range does nothing.
    void loadDefaultGLProgram(GLProgram* program, int type);
    // Rebuilds the programs that depend on the configured light counts, inside the same objects.
    void reloadDefaultGLPrograms();
    // The defines of the light counts the configuration allows.
    std::string getShaderMacrosForLight() const;

private:
    GLProgramCache() = default;

    std::unordered_map<std::string, GLProgram*> _programs;  // each retained once
    // Retained; registered with the director's event dispatcher while the cache lives.
    EventListenerCustom* _configLoadedListener = nullptr;
};

}  // namespace fern
