#include "scene/AnimationCache.h"

#include <new>

#include "base/ResetRegistry.h"

namespace fern {

AnimationCache* AnimationCache::s_sharedAnimationCache = nullptr;

AnimationCache* AnimationCache::getInstance() {
    if (!s_sharedAnimationCache) s_sharedAnimationCache = new (std::nothrow) AnimationCache();
    return s_sharedAnimationCache;
}

void AnimationCache::destroyInstance() {
    if (s_sharedAnimationCache) s_sharedAnimationCache->release();
    s_sharedAnimationCache = nullptr;
}

namespace {
// Run by the director's reset, at its place in the order.
const ResetStepRegistration s_resetStep(ResetStep::ANIMATION_CACHE, &AnimationCache::destroyInstance);
}  // namespace

}  // namespace fern
