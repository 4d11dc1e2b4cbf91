#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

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

// Fifty outline-font labels whose texts all change every frame: a screen of counters.
class FiftyLabels {
public:
    FiftyLabels() {
        fern_bench::offscreenGLView();
        for (int i = 0; i < kLabels; ++i) {
            fern::Label* label = fern::Label::create();
            label->setTTFConfig(fern::TTFConfig(kFont, 16));
            label->setPosition(160, 10 + 9 * i);
            label->retain();
            _labels.push_back(label);
        }
    }
    ~FiftyLabels() {
        glFinish();
        for (fern::Label* label : _labels) label->release();
        fern::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // The labels' own work of a frame: new texts, then the visits that lay them out and queue them.
    void changeAndVisit(fern::Renderer* renderer) {
        ++_frame;
        for (int i = 0; i < kLabels; ++i) _labels[i]->setString(frameText(_frame * kLabels + i));
        for (fern::Label* label : _labels) label->visit(renderer, fern::Mat4::IDENTITY, 0);
    }
    // Draws what was queued and hands it to GL, as the end of a frame does.
    static void render(fern::Renderer* renderer) {
        renderer->render();
        glFlush();
    }

private:
    static constexpr int kLabels = 50;
    std::vector<fern::Label*> _labels;
    int64_t _frame = 0;
};

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The whole frame: changes, visits, drawing.
void BM_TTFLabels50_ChangeTextAndDraw(benchmark::State& state) {
    FiftyLabels labels;
    fern::Renderer* renderer = fern::Director::getInstance()->getRenderer();
    for (auto _ : state) {
        labels.changeAndVisit(renderer);
        FiftyLabels::render(renderer);
    }
}
BENCHMARK(BM_TTFLabels50_ChangeTextAndDraw)->Unit(benchmark::kMicrosecond);

// The same frames, counting only the main thread's CPU time in the labels' own work (the drawing, mostly
// the GL driver's, left out).
void BM_TTFLabels50_LabelWork(benchmark::State& state) {
    FiftyLabels labels;
    fern::Renderer* renderer = fern::Director::getInstance()->getRenderer();
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        labels.changeAndVisit(renderer);
        state.SetIterationTime(threadCpuSeconds() - start);
        FiftyLabels::render(renderer);
    }
}
BENCHMARK(BM_TTFLabels50_LabelWork)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A system-font label (the game's kind) rendered by the device and uploaded again on every change.
void BM_SystemFontLabel_ChangeText(benchmark::State& state) {
    fern_bench::offscreenGLView();
    fern::Label* label = fern::Label::createWithSystemFont("", "Helvetica", 24);
    changeEveryFrame(state, label, false);
}
BENCHMARK(BM_SystemFontLabel_ChangeText)->Unit(benchmark::kMicrosecond);

}  // namespace
