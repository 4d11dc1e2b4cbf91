#pragma once

#include "math/Geometry.h"
#include "scene/Layer.h"

// The base layer of the game's framework screens: it keeps the window size, and a scale factor of 2 for a
// window of exactly 2048 × 1536 points (either way up), 1 otherwise.
class WNLayer : public fern::Layer {
public:
    bool init() override;

    float scaleFactor = 0.0f;
    fern::Size winSize;
};
