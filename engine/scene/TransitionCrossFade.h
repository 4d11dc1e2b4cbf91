#pragma once

#include <cstdint>

#include "scene/TransitionScene.h"

namespace fern {

// Pictures of both scenes, taken once as the transition enters; the outgoing one fades out over the
// incoming one.
class TransitionCrossFade : public TransitionScene {
public:
    // Autoreleased; null when the transition cannot be made.
    static TransitionCrossFade* create(float t, Scene* scene);

    // Nothing: the scenes are seen only through the fade layer.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;
    void onEnter() override;
    // The fade layer goes, cleaned up.
    void onExit() override;

    // The fade layer's tag.
    static constexpr int kSceneFade = static_cast<int>(0xFADEFADE);

protected:
    TransitionCrossFade() = default;
};

}  // namespace fern
