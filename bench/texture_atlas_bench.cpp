#include <benchmark/benchmark.h>

#include "OffscreenGL.h"
#include "base/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace {

constexpr int kQuads = 10000;

// Every frame each of the 10,000 quads of one atlas moves (updateQuad), then the atlas uploads and draws
// them with one call.
void BM_TextureAtlas_UpdateAndDraw(benchmark::State& state) {
    fern_bench::offscreenGLView();
    auto* texture = new fern::Texture2D();
    const unsigned char white[4] = {255, 255, 255, 255};
    texture->initWithData(white, 4, fern::Texture2D::PixelFormat::RGBA8888, 1, 1, fern::Size(1, 1));
    auto* atlas = new fern::TextureAtlas();
    atlas->initWithTexture(texture, kQuads);
    fern::GLProgram* program =
        fern::GLProgramCache::getInstance()->getGLProgram(fern::GLProgram::ShaderName::POSITION_TEXTURE_COLOR);
    program->use();
    program->setUniformsForBuiltins(fern::Mat4());
    fern::GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    auto corner = [](float x, float y) {
        return fern::V3F_C4B_T2F{fern::Vec3(x, y, 0), fern::Color4B::WHITE, fern::Tex2F()};
    };
    float shift = 0;
    for (auto _ : state) {
        shift = shift > 2 ? 0 : shift + 0.5f;
        for (int i = 0; i < kQuads; ++i) {
            const float x = static_cast<float>(i % 100) * 3 + shift;
            const float y = static_cast<float>(i / 100) * 4;
            const fern::V3F_C4B_T2F_Quad quad = {corner(x, y + 3), corner(x, y), corner(x + 3, y + 3),
                                                 corner(x + 3, y)};
            atlas->updateQuad(&quad, i);
        }
        atlas->drawQuads();
    }
    glFinish();
    state.SetItemsProcessed(state.iterations() * kQuads);
    atlas->release();
    texture->release();
}
BENCHMARK(BM_TextureAtlas_UpdateAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
