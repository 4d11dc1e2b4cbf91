/*
 * Times reference counting over 100,000 live objects, once as plain retain and release pairs and
 * once as a retain that an autorelease and the pool's clear give back. Each pass leaves the counts
 * as it found them, so the same objects serve the whole run.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Ref.h"

namespace {

class Plain : public fern::Ref {};

constexpr int kObjects = 100000;

void BM_RetainRelease100k(benchmark::State& state) {
    std::vector<Plain*> objects;
    for (int i = 0; i < kObjects; ++i) objects.push_back(new Plain());
    for (auto _ : state) {
        for (Plain* object : objects) object->retain();
        for (Plain* object : objects) object->release();
    }
    for (Plain* object : objects) object->release();
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_RetainRelease100k);

// Autorelease of 100k live objects and the end-of-frame pool clear that gives the references back.
void BM_AutoreleaseAndPoolClear100k(benchmark::State& state) {
    std::vector<Plain*> objects;
    for (int i = 0; i < kObjects; ++i) objects.push_back(new Plain());
    fern::AutoreleasePool* pool = fern::PoolManager::getInstance()->getCurrentPool();
    for (auto _ : state) {
        for (Plain* object : objects) {
            // This retain pairs with the one the pool takes back, so the reference from new
            // survives into the next pass.
            object->retain();
            object->autorelease();
        }
        pool->clear();
    }
    for (Plain* object : objects) object->release();
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_AutoreleaseAndPoolClear100k);

}  // namespace
