/*
 * Works out movement, hits, dragging, button layout and advertisement timing from plain values,
 * without touching a scene. The functions keep no state of their own: the boss's position and
 * velocity and the game-over count belong to the caller and are updated in place.
 */
#include "game/PlayRules.h"

#include <algorithm>

#include "game/GameRandom.h"

namespace {

constexpr float kBossSideMargin = 88.0f;
constexpr float kBossLowest = 403.0f;
// The top decorations' band and the boss's half size.
constexpr float kBossTopMargin = 120.0f + 88.0f;
constexpr float kRoleHalf = 40.0f;
constexpr float kBossHalf = 70.0f;
constexpr float kRoleMargin = 40.0f;

float randomSign() {
    return (gameArc4random() & 1u) ? 1.0f : -1.0f;
}

}  // namespace

void stepBoss(fern::Vec2& position, fern::Vec2& velocity, const fern::Size& visible) {
    float nx = position.x + velocity.x;
    float ny = position.y + velocity.y;
    if (ny < kBossLowest) {
        // Putting the boss exactly on the limit lets the reversed velocity carry it away next
        // frame. From y 405 at -5 it reaches 400, is set to 403 and leaves at +5. The axes are
        // tested separately, so a corner reverses both.
        ny = kBossLowest;
        velocity.y = -velocity.y;
    } else if (ny > visible.height - kBossTopMargin) {
        ny = visible.height - kBossTopMargin;
        velocity.y = -velocity.y;
    }
    if (nx < kBossSideMargin) {
        nx = kBossSideMargin;
        velocity.x = -velocity.x;
    } else if (nx > visible.width - kBossSideMargin) {
        nx = visible.width - kBossSideMargin;
        velocity.x = -velocity.x;
    }
    position = fern::Vec2(nx, ny);
}

bool roleHitsBoss(const fern::Vec2& role, const fern::Vec2& boss) {
    const fern::Rect roleBox(role.x - kRoleHalf, role.y - kRoleHalf, 2 * kRoleHalf, 2 * kRoleHalf);
    const fern::Rect bossBox(boss.x - kBossHalf, boss.y - kBossHalf, 2 * kBossHalf, 2 * kBossHalf);
    return roleBox.intersectsRect(bossBox);
}

fern::Vec2 drawBossVelocity(float speed) {
    // Two statements fix the order of the draws; as constructor arguments they could be evaluated
    // in either order.
    const float sx = randomSign();
    const float sy = randomSign();
    return fern::Vec2(speed * sx, speed * sy);
}

float raisedBossSpeed(float speed) {
    return static_cast<float>(static_cast<double>(speed) + 0.3);
}

fern::Vec2 draggedRolePosition(const fern::Vec2& role, float dx, const fern::Size& visible) {
    // Clamping needs a visible size of at least 80 each way, or the lower bound would exceed the
    // upper.
    const float y = std::clamp(role.y, kRoleMargin, visible.height - kRoleMargin);
    const float x = std::clamp(role.x + dx, kRoleMargin, visible.width - kRoleMargin);
    return fern::Vec2(x, y);
}

float buttonRowShift(const fern::Size& visible) {
    const float longSide = std::max(visible.width, visible.height);
    const float shortSide = std::min(visible.width, visible.height);
    // 960 by 640 divides to exactly 1.5 and shifts, in either orientation; 1136 by 640 gives 1.775
    // and does not.
    return longSide / shortSide == 1.5f ? -80.0f : 0.0f;
}

bool countGameOverForInterstitial(int& gameOverCount, const std::function<int()>& frequency) {
    if (frequency() < 1) return false;
    ++gameOverCount;
    // With a frequency of 3, the first two calls return false and the third returns true and
    // restarts the count.
    if (gameOverCount < frequency()) return false;
    gameOverCount = 0;
    return true;
}
