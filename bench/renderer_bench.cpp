#include <benchmark/benchmark.h>

#include <vector>

#include "OffscreenGL.h"
#include "base/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"

namespace {

constexpr int kQuads = 10000;

// 10,000 one-quad commands through the director's renderer each frame: queueing, sorting, moving the
// vertices into the batch buffer and drawing. With `alternate` every other command uses a second texture,
// so no two neighbours share a material.
void renderQuads(benchmark::State& state, bool alternate) {
    fern_bench::offscreenGLView();
    fern::Renderer* renderer = fern::Director::getInstance()->getRenderer();
    fern::GLProgramState* programState = fern::GLProgramState::getOrCreateWithGLProgramName(
        fern::GLProgram::ShaderName::POSITION_TEXTURE_COLOR_NO_MVP);
    GLuint textures[2] = {};
    glGenTextures(2, textures);
    const unsigned char white[4] = {255, 255, 255, 255};
    for (GLuint texture : textures) {
        fern::GL::bindTexture2D(texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    }

    std::vector<fern::V3F_C4B_T2F_Quad> quads(kQuads);
    std::vector<fern::QuadCommand> commands(kQuads);
    std::vector<fern::Mat4> transforms(kQuads);
    for (int i = 0; i < kQuads; ++i) {
        const float x = static_cast<float>(i % 100) * 3;
        const float y = static_cast<float>(i / 100) * 4;
        auto corner = [](float cx, float cy) {
            return fern::V3F_C4B_T2F{fern::Vec3(cx, cy, 0), fern::Color4B::WHITE, fern::Tex2F()};
        };
        quads[i] = {corner(0, 3), corner(0, 0), corner(3, 3), corner(3, 0)};
        transforms[i].translate(x, y, 0);
    }

    for (auto _ : state) {
        for (int i = 0; i < kQuads; ++i) {
            const GLuint texture = alternate ? textures[i & 1] : textures[0];
            commands[i].init(0, texture, programState, fern::BlendFunc::BLEND_PREMULTIPLIED, &quads[i], 1,
                             transforms[i], 0);
            renderer->addCommand(&commands[i]);
        }
        renderer->render();
    }
    glFinish();
    state.SetItemsProcessed(state.iterations() * kQuads);
    glDeleteTextures(2, textures);
}

void BM_RendererQuads_OneMaterial(benchmark::State& state) {
    renderQuads(state, false);
}
BENCHMARK(BM_RendererQuads_OneMaterial)->Unit(benchmark::kMicrosecond);

void BM_RendererQuads_AlternatingMaterials(benchmark::State& state) {
    renderQuads(state, true);
}
BENCHMARK(BM_RendererQuads_AlternatingMaterials)->Unit(benchmark::kMicrosecond);

}  // namespace
