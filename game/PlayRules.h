#pragma once

#include <functional>

#include "math/Geometry.h"

// The play scene's rules that draw nothing: the boss's bounce, the hit test, the role's drag, the rows of
// result buttons and the interstitial count. Positions are design points, W × H the visible size.

// One frame of the boss: it moves by its velocity and bounces inside x ∈ [88, W − 88], y ∈ [403, H − 208].
void stepBoss(fern::Vec2& position, fern::Vec2& velocity, const fern::Size& visible);

// The role's 80 × 80 box against the boss's 140 × 140 box, both round their centres; boxes that only
// touch count as a hit.
bool roleHitsBoss(const fern::Vec2& role, const fern::Vec2& boss);

// A diagonal velocity of the given speed, each sign from the low bit of arc4random, x first.
fern::Vec2 drawBossVelocity(float speed);

// The boss's speed after a hit: 0.3 more, added in double and kept as float.
float raisedBossSpeed(float speed);

// The role after a horizontal drag: only x moves, and the centre stays 40 points inside the screen.
fern::Vec2 draggedRolePosition(const fern::Vec2& role, float dx, const fern::Size& visible);

// The shift of the button rows: −80 on a visible size of exactly 3:2, else 0.
float buttonRowShift(const fern::Size& visible);

// Counts one game over against the remote interstitial frequency (read each time through frequency) and
// says whether an interstitial is due now; the count restarts after each. A frequency of 0 or less keeps
// the count still. A count already past a lowered frequency is due as well.
bool countGameOverForInterstitial(int& gameOverCount, const std::function<int()>& frequency);
