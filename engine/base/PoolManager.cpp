/*
 * Makes the pool manager on first use, together with one pool, and keeps the stack whose last
 * element is the current pool.
 */
#include "base/PoolManager.h"

#include "base/AutoreleasePool.h"
#include "base/ResetRegistry.h"

namespace fern {

namespace {
PoolManager* s_poolManager = nullptr;
}

PoolManager* PoolManager::getInstance() {
    if (!s_poolManager) {
        // Set before the pool is made, so a getInstance call during the pool's construction finds
        // this manager instead of making another.
        s_poolManager = new PoolManager();
        new AutoreleasePool("fern autorelease pool");
    }
    return s_poolManager;
}

void PoolManager::destroyInstance() {
    delete s_poolManager;
    s_poolManager = nullptr;
}

namespace {
// A new process has nothing waiting to be released.
const LaunchStepRegistration s_launchStep(LaunchStep::AUTORELEASE_POOL, [] {
    if (s_poolManager) s_poolManager->getCurrentPool()->clear();
});
}  // namespace

PoolManager::PoolManager() {
    _releasePoolStack.reserve(10);
}

// The loop ends only because deleting a pool also pops it.
PoolManager::~PoolManager() {
    while (!_releasePoolStack.empty()) delete _releasePoolStack.back();
}

void PoolManager::push(AutoreleasePool* pool) {
    _releasePoolStack.push_back(pool);
}

void PoolManager::pop() {
    _releasePoolStack.pop_back();
}

}  // namespace fern
