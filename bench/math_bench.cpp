/*
 * Times matrix multiplication and the two vector transforms on one matrix built from a rotation
 * and a translation, with the inputs prepared outside the timed loops.
 */
#include <benchmark/benchmark.h>

#include "math/Mat4.h"
#include "math/Quaternion.h"

namespace {

fern::Mat4 sampleMatrix() {
    fern::Mat4 m;
    fern::Mat4::createRotation(fern::Quaternion(fern::Vec3(1, 2, 3), 0.7f), &m);
    m.translate(4, -5, 6);
    return m;
}

void BM_Mat4Multiply(benchmark::State& state) {
    const fern::Mat4 a = sampleMatrix();
    fern::Mat4 b = a.getInversed();
    fern::Mat4 dst;
    for (auto _ : state) {
        // Makes the compiler assume b may have changed, so the product can't be computed once and
        // moved out of the loop; the call on dst keeps the result from being discarded as unused.
        benchmark::DoNotOptimize(b);
        fern::Mat4::multiply(a, b, &dst);
        benchmark::DoNotOptimize(dst);
    }
}
BENCHMARK(BM_Mat4Multiply);

// A point, as the renderer transforms quad vertices (w = 1).
void BM_Mat4TransformPoint(benchmark::State& state) {
    const fern::Mat4 m = sampleMatrix();
    fern::Vec3 v(1, 2, 3);
    fern::Vec3 dst;
    for (auto _ : state) {
        benchmark::DoNotOptimize(v);
        m.transformVector(v.x, v.y, v.z, 1.0f, &dst);
        benchmark::DoNotOptimize(dst);
    }
}
BENCHMARK(BM_Mat4TransformPoint);

// Same matrix and vector as the point benchmark, but through the overload that takes no w, so the
// two times compare directly.
void BM_Mat4TransformDirection(benchmark::State& state) {
    const fern::Mat4 m = sampleMatrix();
    fern::Vec3 v(1, 2, 3);
    fern::Vec3 dst;
    for (auto _ : state) {
        benchmark::DoNotOptimize(v);
        m.transformVector(v, &dst);
        benchmark::DoNotOptimize(dst);
    }
}
BENCHMARK(BM_Mat4TransformDirection);

}  // namespace
