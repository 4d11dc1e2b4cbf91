/*
 * Builds a fixed table of shader programs and hands them out by name from one shared cache. The
 * first getInstance call creates the cache and runs init, which compiles and links each table row
 * into a GLProgram, so a GL context must be current by then. Three of the programs get light-count
 * defines put in front of their sources; a listener for the "config_file_loaded" event rebuilds
 * just those, inside the same objects, so pointers already handed out keep working.
 * destroyInstance drops the shared reference, and the next getInstance starts over with a new
 * cache.
 */
#include "renderer/GLProgramCache.h"

#include <cstdio>
#include <new>

#include "base/Configuration.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/ResetRegistry.h"
#include "renderer/GLProgram.h"
#include "renderer/shaders/CameraClear.h"
#include "renderer/shaders/LabelDistanceFieldGlow.h"
#include "renderer/shaders/LabelDistanceFieldNormal.h"
#include "renderer/shaders/LabelNormal.h"
#include "renderer/shaders/LabelOutline.h"
#include "renderer/shaders/Particle3D.h"
#include "renderer/shaders/Position3D.h"
#include "renderer/shaders/Position3DNormal.h"
#include "renderer/shaders/Position3DNormalTexture.h"
#include "renderer/shaders/Position3DTexture.h"
#include "renderer/shaders/PositionColor.h"
#include "renderer/shaders/PositionColorTextureAsPointsize.h"
#include "renderer/shaders/PositionLengthTextureColor.h"
#include "renderer/shaders/PositionTexture.h"
#include "renderer/shaders/PositionTextureA8Color.h"
#include "renderer/shaders/PositionTextureColor.h"
#include "renderer/shaders/PositionTextureColorAlphaTest.h"
#include "renderer/shaders/PositionTextureColorNoMVP.h"
#include "renderer/shaders/PositionTextureUColor.h"
#include "renderer/shaders/PositionUColor.h"
#include "renderer/shaders/SkinPosition3DNormalTexture.h"
#include "renderer/shaders/SkinPosition3DTexture.h"
#include "renderer/shaders/Skybox3D.h"
#include "renderer/shaders/Terrain3D.h"
#include "renderer/shaders/UIGrayScale.h"

namespace fern {

namespace {

// Holds the reference that came with construction; destroyInstance gives it back.
GLProgramCache* s_sharedGLProgramCache = nullptr;

using Name = GLProgram::ShaderName;

// Name and sources of each built-in program, by type.
constexpr struct {
    // Rows are found by position, so they must stay in the order of the kShaderType_ enum: type
    // 10, kShaderType_Position_uColor, reads the eleventh row. A row inserted or moved on one side
    // only would build programs under the wrong names. The name is also the key in the cache.
    const char* name;
    const char* vertex;
    const char* fragment;
} kBuiltinPrograms[GLProgramCache::kShaderType_MAX] = {
    {Name::POSITION_TEXTURE_COLOR, shaders::kPositionTextureColorVert, shaders::kPositionTextureColorFrag},
    {Name::POSITION_TEXTURE_COLOR_NO_MVP, shaders::kPositionTextureColorNoMVPVert,
     shaders::kPositionTextureColorFrag},
    {Name::POSITION_TEXTURE_ALPHA_TEST, shaders::kPositionTextureColorVert,
     shaders::kPositionTextureColorAlphaTestFrag},
    {Name::POSITION_TEXTURE_ALPHA_TEST_NO_MV, shaders::kPositionTextureColorNoMVPVert,
     shaders::kPositionTextureColorAlphaTestFrag},
    {Name::POSITION_COLOR, shaders::kPositionColorVert, shaders::kPositionColorFrag},
    {Name::POSITION_COLOR_TEXASPOINTSIZE, shaders::kPositionColorTextureAsPointsizeVert,
     shaders::kPositionColorFrag},
    {Name::POSITION_COLOR_NO_MVP, shaders::kPositionTextureColorNoMVPVert, shaders::kPositionColorFrag},
    {Name::POSITION_TEXTURE, shaders::kPositionTextureVert, shaders::kPositionTextureFrag},
    {Name::POSITION_TEXTURE_U_COLOR, shaders::kPositionTextureVert, shaders::kPositionTextureUColorFrag},
    {Name::POSITION_TEXTURE_A8_COLOR, shaders::kPositionTextureColorVert,
     shaders::kPositionTextureA8ColorFrag},
    {Name::POSITION_U_COLOR, shaders::kPositionUColorVert, shaders::kPositionColorFrag},
    {Name::POSITION_LENGTH_TEXTURE_COLOR, shaders::kPositionLengthTextureColorVert,
     shaders::kPositionLengthTextureColorFrag},
    {Name::LABEL_DISTANCEFIELD_NORMAL, shaders::kPositionTextureColorVert,
     shaders::kLabelDistanceFieldNormalFrag},
    {Name::LABEL_DISTANCEFIELD_GLOW, shaders::kPositionTextureColorVert,
     shaders::kLabelDistanceFieldGlowFrag},
    {Name::UI_GRAYSCALE, shaders::kPositionTextureColorNoMVPVert, shaders::kUIGrayScaleFrag},
    {Name::LABEL_NORMAL, shaders::kPositionTextureColorVert, shaders::kLabelNormalFrag},
    {Name::LABEL_OUTLINE, shaders::kPositionTextureColorVert, shaders::kLabelOutlineFrag},
    {Name::POSITION_3D, shaders::kPosition3DVert, shaders::kPosition3DFrag},
    {Name::POSITION_3D_TEXTURE, shaders::kPosition3DVert, shaders::kPosition3DTextureFrag},
    {Name::SKINPOSITION_3D_TEXTURE, shaders::kSkinPosition3DTextureVert.text,
     shaders::kPosition3DTextureFrag},
    {Name::POSITION_3D_NORMAL, shaders::kPosition3DNormalVert.text, shaders::kPosition3DNormalFrag.text},
    {Name::POSITION_3D_NORMAL_TEXTURE, shaders::kPosition3DNormalVert.text,
     shaders::kPosition3DNormalTextureFrag.text},
    {Name::SKINPOSITION_3D_NORMAL_TEXTURE, shaders::kSkinPosition3DNormalTextureVert.text,
     shaders::kPosition3DNormalTextureFrag.text},
    {Name::PARTICLE_3D_TEXTURE, shaders::kParticle3DVert, shaders::kParticle3DTextureFrag},
    {Name::PARTICLE_3D_COLOR, shaders::kParticle3DVert, shaders::kParticle3DColorFrag},
    {Name::SKYBOX_3D, shaders::kSkybox3DVert, shaders::kSkybox3DFrag},
    {Name::TERRAIN_3D, shaders::kTerrain3DVert, shaders::kTerrain3DFrag},
    {Name::CAMERA_CLEAR, shaders::kCameraClearVert, shaders::kCameraClearFrag},
};

// True for types 20 to 22, whose sources are compiled with the defines from
// getShaderMacrosForLight. Both the build and the reload ask here, so a new shader that uses those
// defines must be added to this test to receive them and to follow configuration changes.
bool dependsOnLights(int type) {
    return type == GLProgramCache::kShaderType_3DPositionNormal ||
           type == GLProgramCache::kShaderType_3DPositionNormalTex ||
           type == GLProgramCache::kShaderType_3DSkinPositionNormalTex;
}

}  // namespace

GLProgramCache* GLProgramCache::getInstance() {
    if (!s_sharedGLProgramCache) {
        // The pointer is set before init runs, so a nested getInstance call during the build would
        // return this partly filled cache instead of starting a second one.
        s_sharedGLProgramCache = new (std::nothrow) GLProgramCache();
        if (s_sharedGLProgramCache) s_sharedGLProgramCache->init();
    }
    return s_sharedGLProgramCache;
}

void GLProgramCache::destroyInstance() {
    // Releasing ends the cache only if nobody else retains it. Clearing the pointer afterwards
    // makes a later getInstance compile everything again.
    if (s_sharedGLProgramCache) s_sharedGLProgramCache->release();
    s_sharedGLProgramCache = nullptr;
}

namespace {
// Run by the director's reset, at its place in the order.
const ResetStepRegistration s_resetStep(ResetStep::GL_PROGRAM_CACHE, &GLProgramCache::destroyInstance);
}  // namespace

GLProgramCache::~GLProgramCache() {
    // The listener calls back into this cache: it must not outlive it.
    if (_configLoadedListener) {
        // Removed before the release below, while this cache's own reference still keeps the
        // listener alive for the call.
        Director::getInstance()->getEventDispatcher()->removeEventListener(_configLoadedListener);
        _configLoadedListener->release();
    }
    // Gives up the cache's one reference per program; a program retained elsewhere outlives the
    // cache.
    for (auto& entry : _programs) entry.second->release();
}

bool GLProgramCache::init() {
    loadDefaultGLPrograms();
    // The callback captures a raw `this`, which is why the destructor has to unregister it.
    _configLoadedListener = EventListenerCustom::create("config_file_loaded",
                                                        [this](EventCustom*) { reloadDefaultGLPrograms(); });
    // The cache's own reference, independent of the dispatcher's, so the destructor can still use
    // the pointer.
    _configLoadedListener->retain();
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_configLoadedListener,
                                                                                     -1);
    return true;
}

// The match is exact and case-sensitive. The result is not retained for the caller, who must
// retain it to keep it past the cache's life.
GLProgram* GLProgramCache::getGLProgram(const std::string& key) const {
    auto found = _programs.find(key);
    return found == _programs.end() ? nullptr : found->second;
}

void GLProgramCache::loadDefaultGLPrograms() {
    for (int type = 0; type < kShaderType_MAX; ++type) {
        auto* program = new GLProgram();
        loadDefaultGLProgram(program, type);
        // A name already present keeps its old program and the new one is released. The table's
        // names are all distinct, so this happens only when the function is called again: all 28
        // are then built and dropped, and the map stays as it was.
        if (!_programs.emplace(kBuiltinPrograms[type].name, program).second) program->release();
    }
}

// Expects a fresh or reset program. The order is fixed: shaders are attached first, extra
// attribute names are bound next, and linking comes after, because GL applies a binding only at
// the next link. Uniform locations exist only once linked, so updateUniforms is last.
void GLProgramCache::loadDefaultGLProgram(GLProgram* program, int type) {
    if (type < 0 || type >= kShaderType_MAX) return;
    const auto& sources = kBuiltinPrograms[type];
    // A program whose shader does not compile is still linked and kept, so its name always answers;
    // the failure is logged.
    if (dependsOnLights(type)) {
        const std::string header = getShaderMacrosForLight();
        // The defines go before both stages so that vertex and fragment code agree on the array
        // sizes. The joined strings are temporaries that live until this call returns.
        program->initWithByteArrays((header + sources.vertex).c_str(), (header + sources.fragment).c_str());
    } else {
        program->initWithByteArrays(sources.vertex, sources.fragment);
    }
    // "aVertex" is not among the ATTRIBUTE_ names, so it is tied to location 0, the position slot,
    // here.
    if (type == kShaderType_Position_uColor)
        program->bindAttribLocation("aVertex", GLProgram::VERTEX_ATTRIB_POSITION);
    // Its coordinates feed the same location as every other program's, though under its own name.
    if (type == kShaderType_PositionLengthTexureColor) {
        // GLSL names are case-sensitive: "a_texcoord" is a different attribute from the engine's
        // "a_texCoord", and without this line the linker would choose its location. The constant
        // is 2.
        program->bindAttribLocation("a_texcoord", GLProgram::VERTEX_ATTRIB_TEX_COORD);
    }
    program->link();
    program->updateUniforms();
}

// Looks each lit program up by name and refills it in place. The reset comes first because
// loadDefaultGLProgram creates new GL names in the object.
void GLProgramCache::reloadDefaultGLPrograms() {
    for (int type = 0; type < kShaderType_MAX; ++type) {
        if (!dependsOnLights(type)) continue;
        GLProgram* program = getGLProgram(kBuiltinPrograms[type].name);
        if (!program) continue;
        program->reset();
        loadDefaultGLProgram(program, type);
    }
}

std::string GLProgramCache::getShaderMacrosForLight() const {
    // Read anew on each call, which is how a reload picks up counts changed by the configuration
    // file.
    const Configuration* configuration = Configuration::getInstance();
    char header[255];
    // The leading and trailing newlines keep each define on its own line, as the preprocessor
    // requires, and let the shader source start on a fresh one. With a point light count of 2 the
    // middle line reads "#define MAX_POINT_LIGHT_NUM 2". The fixed text is about 100 characters
    // and a 32-bit int adds at most 11, so three counts fit the buffer; a longer text would be cut
    // off silently.
    std::snprintf(header, sizeof(header),
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n\n#define MAX_POINT_LIGHT_NUM %d \n\n#define "
                  "MAX_SPOT_LIGHT_NUM %d \n",
                  configuration->getMaxSupportDirLightInShader(),
                  configuration->getMaxSupportPointLightInShader(),
                  configuration->getMaxSupportSpotLightInShader());
    // Copied into the returned string, so the local buffer may go out of scope.
    return header;
}

}  // namespace fern
