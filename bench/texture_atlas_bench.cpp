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

// 10,000 quads of one atlas over a 1 x 1 texture, drawn with the colour program.
class AtlasBench {
public:
    AtlasBench() {
        fern_bench::offscreenGLView();
        const unsigned char white[4] = {255, 255, 255, 255};
        _texture->initWithData(white, 4, fern::Texture2D::PixelFormat::RGBA8888, 1, 1, fern::Size(1, 1));
        _atlas->initWithTexture(_texture, kQuads);
        fern::GLProgram* program = fern::GLProgramCache::getInstance()->getGLProgram(
            fern::GLProgram::ShaderName::POSITION_TEXTURE_COLOR);
        program->use();
        program->setUniformsForBuiltins(fern::Mat4());
        fern::GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    ~AtlasBench() {
        glFinish();
        _atlas->release();
        _texture->release();
    }

    // Every quad moves by `shift`.
    void update(float shift) {
        auto corner = [](float x, float y) {
            return fern::V3F_C4B_T2F{fern::Vec3(x, y, 0), fern::Color4B::WHITE, fern::Tex2F()};
        };
        for (int i = 0; i < kQuads; ++i) {
            const float x = static_cast<float>(i % 100) * 3 + shift;
            const float y = static_cast<float>(i / 100) * 4;
            const fern::V3F_C4B_T2F_Quad quad = {corner(x, y + 3), corner(x, y), corner(x + 3, y + 3),
                                                 corner(x + 3, y)};
            _atlas->updateQuad(&quad, i);
        }
    }
    void draw() { _atlas->drawQuads(); }

private:
    fern::Texture2D* _texture = new fern::Texture2D();
    fern::TextureAtlas* _atlas = new fern::TextureAtlas();
};

// Every frame each quad moves (updateQuad), then the atlas uploads and draws them with one call.
void BM_TextureAtlas_UpdateAndDraw(benchmark::State& state) {
    AtlasBench bench;
    float shift = 0;
    for (auto _ : state) {
        shift = shift > 2 ? 0 : shift + 0.5f;
        bench.update(shift);
        bench.draw();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_TextureAtlas_UpdateAndDraw)->Unit(benchmark::kMicrosecond);

// Nothing changed since the last draw: no upload, the one draw call only.
void BM_TextureAtlas_DrawUnchanged(benchmark::State& state) {
    AtlasBench bench;
    bench.update(0);
    bench.draw();
    for (auto _ : state) bench.draw();
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_TextureAtlas_DrawUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace
