#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "OffscreenGL.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "math/Mat4.h"
#include "renderer/Renderer.h"
#include "text/Label.h"

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A 20-character text that differs every frame, like a running score.
std::string frameText(int64_t frame) {
    char text[32];
    std::snprintf(text, sizeof text, "Score %08lld pts !", static_cast<long long>(frame % 100000000));
    return text;
}

void changeEveryFrame(benchmark::State& state, fern::Label* label, bool draw) {
    fern::Renderer* renderer = fern::Director::getInstance()->getRenderer();
    label->retain();
    label->setPosition(160, 240);
    int64_t frame = 0;
    for (auto _ : state) {
        label->setString(frameText(++frame));
        if (draw) {
            label->visit(renderer, fern::Mat4::IDENTITY, 0);
            renderer->render();
        } else {
            benchmark::DoNotOptimize(label->getContentSize());
        }
    }
    glFinish();
    label->release();
    fern::PoolManager::getInstance()->getCurrentPool()->clear();
}

// The text of an outline-font label changes: layout and quads only.
void BM_TTFLabel_ChangeText(benchmark::State& state) {
    fern_bench::offscreenGLView();
    fern::Label* label = fern::Label::create();
    label->setTTFConfig(fern::TTFConfig(kFont, 24));
    changeEveryFrame(state, label, false);
}
BENCHMARK(BM_TTFLabel_ChangeText)->Unit(benchmark::kMicrosecond);

// The same, drawn every frame.
void BM_TTFLabel_ChangeTextAndDraw(benchmark::State& state) {
    fern_bench::offscreenGLView();
    fern::Label* label = fern::Label::create();
    label->setTTFConfig(fern::TTFConfig(kFont, 24));
    changeEveryFrame(state, label, true);
}
BENCHMARK(BM_TTFLabel_ChangeTextAndDraw)->Unit(benchmark::kMicrosecond);

// A system-font label (the game's kind) rendered by the device and uploaded again on every change.
void BM_SystemFontLabel_ChangeText(benchmark::State& state) {
    fern_bench::offscreenGLView();
    fern::Label* label = fern::Label::createWithSystemFont("", "Helvetica", 24);
    changeEveryFrame(state, label, false);
}
BENCHMARK(BM_SystemFontLabel_ChangeText)->Unit(benchmark::kMicrosecond);

}  // namespace
