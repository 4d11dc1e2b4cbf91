#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "game/CloudSpawner.h"
#include "game/GameRandom.h"
#include "game/PlayRules.h"

using fern::Size;
using fern::Vec2;

namespace {

// Replaces both random sources with scripted draws for one test.
class ScriptedRandom {
public:
    ScriptedRandom(std::deque<uint32_t> arc4, std::deque<int> crand)
        : _arc4(std::move(arc4)), _crand(std::move(crand)) {
        setGameArc4random([this] { return take(_arc4); });
        setGameRand([this] { return static_cast<int>(take(_crand)); });
    }
    ~ScriptedRandom() {
        setGameArc4random(nullptr);
        setGameRand(nullptr);
    }
    size_t randLeft() const { return _crand.size(); }

private:
    template <class T>
    static T take(std::deque<T>& draws) {
        EXPECT_FALSE(draws.empty()) << "more draws than scripted";
        if (draws.empty()) return 0;
        T draw = draws.front();
        draws.pop_front();
        return draw;
    }
    std::deque<uint32_t> _arc4;
    std::deque<int> _crand;
};

const Size kTall(640, 1136);

}  // namespace

TEST(PlayRules, TheBossMovesAndBouncesInsideItsField) {
    struct Case {
        Vec2 position, velocity, expectedPosition, expectedVelocity;
    };
    const Case cases[] = {
        {{320, 568}, {5, 5}, {325, 573}, {5, 5}},                // the first move from the centre
        {{300, 405}, {5, -5}, {305, 403}, {5, 5}},               // floor at 403
        {{300, 925}, {-5, 5}, {295, 928}, {-5, -5}},             // ceiling at H − 208
        {{90, 600}, {-5.3f, 5.3f}, {88, 605.3f}, {5.3f, 5.3f}},  // left wall at 88
        {{550, 600}, {5, -5}, {552, 595}, {-5, -5}},             // right wall at W − 88
        {{89, 404}, {-5, -5}, {88, 403}, {5, 5}},                // a corner turns both
    };
    for (const Case& c : cases) {
        Vec2 position = c.position, velocity = c.velocity;
        stepBoss(position, velocity, kTall);
        EXPECT_FLOAT_EQ(position.x, c.expectedPosition.x);
        EXPECT_FLOAT_EQ(position.y, c.expectedPosition.y);
        EXPECT_EQ(velocity, c.expectedVelocity);
    }
}

TEST(PlayRules, BoxesThatOnlyTouchCountAsAHit) {
    // The role's box reaches 40 to each side, the boss's 70: centres 110 apart just touch.
    EXPECT_TRUE(roleHitsBoss({100, 500}, {210, 500}));
    EXPECT_TRUE(roleHitsBoss({100, 500}, {100, 610}));
    EXPECT_FALSE(roleHitsBoss({100, 500}, {210.5f, 500}));
    EXPECT_FALSE(roleHitsBoss({100, 500}, {100, 389}));
    // The standing role cannot reach the boss at its lowest.
    EXPECT_FALSE(roleHitsBoss({320, 142}, {320, 403}));
}

TEST(PlayRules, BossVelocityAndSpeed) {
    ScriptedRandom random({1, 2, 0, 3}, {});
    EXPECT_EQ(drawBossVelocity(5.0f), Vec2(5, -5));  // x from the first draw's low bit, y from the second
    EXPECT_EQ(drawBossVelocity(5.3f), Vec2(-5.3f, 5.3f));
    EXPECT_EQ(raisedBossSpeed(5.0f), static_cast<float>(5.0 + 0.3));
    float speed = 5.0f;
    for (int hit = 0; hit < 10; ++hit) speed = raisedBossSpeed(speed);
    EXPECT_NEAR(speed, 8.0f, 1e-4f);
}

TEST(PlayRules, DraggingMovesOnlyAlongTheGroundAndStopsFortyPointsFromTheEdges) {
    EXPECT_EQ(draggedRolePosition({320, 142}, 25, kTall), Vec2(345, 142));
    EXPECT_EQ(draggedRolePosition({60, 142}, -100, kTall), Vec2(40, 142));
    EXPECT_EQ(draggedRolePosition({600, 142}, 100, kTall), Vec2(600, 142));
    EXPECT_EQ(draggedRolePosition({320, 10}, 0, kTall), Vec2(320, 40));
}

TEST(PlayRules, ButtonRowsMoveDownOnlyOnAThreeByTwoScreen) {
    EXPECT_EQ(buttonRowShift(Size(640, 960)), -80.0f);
    EXPECT_EQ(buttonRowShift(Size(960, 640)), -80.0f);
    EXPECT_EQ(buttonRowShift(Size(640, 1136)), 0.0f);
    EXPECT_EQ(buttonRowShift(Size(640, 1138.35f)), 0.0f);
}

TEST(PlayRules, InterstitialsFollowTheRemoteFrequency) {
    struct Case {
        std::vector<int> frequencies;  // the remote value at each game over
        std::vector<bool> due;
    };
    const Case cases[] = {
        {{3, 3, 3, 3, 3, 3, 3}, {false, false, true, false, false, true, false}},
        {{0, 0, 0, 0}, {false, false, false, false}},
        {{-1, 1, 1}, {false, true, true}},
        // Lowered below a count already made: due at once rather than never.
        {{5, 5, 5, 5, 2}, {false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        int count = 0;
        for (size_t i = 0; i < c.frequencies.size(); ++i) {
            const int frequency = c.frequencies[i];
            EXPECT_EQ(countGameOverForInterstitial(count, [frequency] { return frequency; }), c.due[i]) << i;
        }
    }
}

TEST(PlayRules, CloudsStartAfterMoreThanFiveSecondsFromARandomSide) {
    const int half = 1 << 30;
    // Side draw 0.7 → 700 mod 10 = 0: from the left, at the second height draw.
    ScriptedRandom random({}, {1503238554 /* ≈0.7 */, 0, half, half});
    float timer = 0.0f;
    int side = -1;
    CloudLaunch launch;
    for (int second = 0; second < 5; ++second) EXPECT_FALSE(spawnCloud(timer, side, 1.0f, kTall, launch));
    ASSERT_TRUE(spawnCloud(timer, side, 0.01f, kTall, launch));
    EXPECT_EQ(timer, 0.0f);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(launch.anchor, Vec2(1, 1));
    EXPECT_TRUE(launch.flippedX);
    EXPECT_EQ(launch.position, Vec2(0, 500 + 0.5f * (1136 - 500)));
    EXPECT_EQ(launch.travel, Vec2(640 + 211, 0));
    EXPECT_FLOAT_EQ(launch.duration, 7.5f);
    EXPECT_EQ(random.randLeft(), 0u);
}

TEST(PlayRules, ACloudFromTheRightUsesTheFirstHeightDraw) {
    // Side draw ≈0.0057 → 5: from the right.
    ScriptedRandom random({}, {12240000, 0, 2147483647, 0});
    float timer = 5.0f;  // the title scene's start: a cloud on the first frame
    int side = 0;
    CloudLaunch launch;
    ASSERT_TRUE(spawnCloud(timer, side, 1.0f / 60, kTall, launch));
    EXPECT_EQ(side, 5);
    EXPECT_EQ(launch.anchor, Vec2(0, 1));
    EXPECT_FALSE(launch.flippedX);
    EXPECT_EQ(launch.position, Vec2(640, 500));
    EXPECT_EQ(launch.travel, Vec2(-(640 + 211), 0));
    EXPECT_FLOAT_EQ(launch.duration, 5.0f);
}
