#pragma once

#include "math/Geometry.h"

// Where and how a drifting cloud starts: the title and play scenes put a "cloud.png" sprite there.
struct CloudLaunch {
    fern::Vec2 anchor;
    fern::Vec2 position;
    bool flippedX = false;
    // The whole crossing, after which the cloud removes itself.
    fern::Vec2 travel;
    float duration = 0.0f;
};

// The cloud spawner both scenes run each frame on their own timer and side fields: a cloud at most every
// 5 s, entering from a random side at a random height from 500 up to the top, crossing in 5 to 10 s.
// Draws the C library's rand four times per cloud, in a fixed order. True when a cloud starts now.
bool spawnCloud(float& cloudTimer, int& cloudSide, float deltaTime, const fern::Size& visible,
                CloudLaunch& launch);
