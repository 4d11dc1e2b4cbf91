#pragma once

#include <string>

#include "base/Map.h"
#include "base/Ref.h"
#include "scene/Animation.h"

namespace fern {

// Process-wide animations by name. Nothing in the engine fills it; sprites look frames up in it by
// animation name.
class AnimationCache : public Ref {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    // Null for a name it does not hold.
    Animation* getAnimation(const std::string& name) const { return _animations.at(name); }

protected:
    AnimationCache() = default;

    Map<std::string, Animation*> _animations;

private:
    static AnimationCache* s_sharedAnimationCache;
};

}  // namespace fern
