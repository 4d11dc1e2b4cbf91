#pragma once

#include "scene/Sprite.h"

namespace fern {

// One letter of a label as a sprite of its own: a hidden child of the label that draws nothing itself but
// writes its transformed quad straight into the quad the label placed for the letter.
class LabelLetter : public Sprite {
public:
    static LabelLetter* create();
    // Made invisible: the label draws the letter.
    static LabelLetter* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

    void updateTransform() override;
    void updateColor() override;
    using Sprite::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {}

protected:
    LabelLetter() = default;
};

}  // namespace fern
