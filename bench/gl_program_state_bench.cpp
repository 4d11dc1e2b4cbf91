#include <benchmark/benchmark.h>

#include "OffscreenGL.h"
#include "math/Mat4.h"
#include "math/Vec4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"

namespace {

constexpr int kApplies = 10000;

// The state of the uniform-colour program: two user uniforms, as a draw node's or a stencil's.
fern::GLProgramState* uniformColourState() {
    fern_bench::offscreenGLView();
    return fern::GLProgramState::getOrCreateWithGLProgramName(fern::GLProgram::ShaderName::POSITION_U_COLOR);
}

// Binding both uniform values and applying the state, 10,000 times; `changing` gives every apply a new
// colour, so its upload reaches GL, while otherwise the program's value cache answers.
void applyState(benchmark::State& state, bool changing) {
    fern::GLProgramState* programState = uniformColourState();
    fern::Mat4 modelView;
    for (auto _ : state) {
        for (int i = 0; i < kApplies; ++i) {
            const float red = changing ? static_cast<float>(i & 255) / 255.0f : 1.0f;
            programState->getUniformValue("u_color")->setVec4(fern::Vec4(red, 0.5f, 0.25f, 1));
            programState->setUniformFloat("u_pointSize", 4);
            programState->apply(modelView);
        }
    }
    state.SetItemsProcessed(state.iterations() * kApplies);
}

void BM_GLProgramStateApply_SameValues(benchmark::State& state) {
    applyState(state, false);
}
BENCHMARK(BM_GLProgramStateApply_SameValues);

void BM_GLProgramStateApply_NewColourEachTime(benchmark::State& state) {
    applyState(state, true);
}
BENCHMARK(BM_GLProgramStateApply_NewColourEachTime);

}  // namespace
