/*
 * Decides when a cloud starts and fills in its launch values, leaving the sprite itself to the
 * caller. Time builds up in the caller's timer; once it passes the interval, one draw picks the
 * side, two give the heights and one the duration. On a frame without a launch only the timer
 * changes.
 */
#include "game/CloudSpawner.h"

#include "game/GameRandom.h"

namespace {

constexpr float kSpawnInterval = 5.0f;
constexpr float kLowestTop = 500.0f;
constexpr float kCloudWidth = 211.0f;

// rand() scaled into [0, 1).
double unitDraw(int draw) {
    // The divisor is 2^31, so the largest 31-bit draw stays below 1; a draw of 1073741824 gives
    // 0.5.
    return draw * (1.0 / 2147483648.0);
}

}  // namespace

bool spawnCloud(float& cloudTimer, int& cloudSide, float deltaTime, const fern::Size& visible,
                CloudLaunch& launch) {
    cloudTimer += deltaTime;
    if (!(cloudTimer > kSpawnInterval)) return false;
    // A draw of 0.1237 becomes 123, then 3: below 5, so the cloud enters from the left.
    cloudSide = static_cast<int>(unitDraw(gameRand()) * 1000) % 10;
    cloudTimer = 0.0f;
    // Both heights are drawn; the side picks one.
    const int fromRightDraw = gameRand();
    const int fromLeftDraw = gameRand();
    const float span = visible.height - kLowestTop;
    const float crossing = visible.width + kCloudWidth;
    if (cloudSide >= 5) {
        launch.anchor = fern::Vec2(0.0f, 1.0f);
        launch.position =
            fern::Vec2(visible.width, static_cast<float>(kLowestTop + unitDraw(fromRightDraw) * span));
        launch.flippedX = false;
        launch.travel = fern::Vec2(-crossing, 0.0f);
    } else {
        launch.anchor = fern::Vec2(1.0f, 1.0f);
        launch.position = fern::Vec2(0.0f, static_cast<float>(kLowestTop + unitDraw(fromLeftDraw) * span));
        launch.flippedX = true;
        launch.travel = fern::Vec2(crossing, 0.0f);
    }
    launch.duration = static_cast<float>(5.0 + 5.0 * unitDraw(gameRand()));
    return true;
}
