/*
 * Checks the default, axis-angle construction and normalisation of quaternions by their
 * components.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/Quaternion.h"

namespace fern {
namespace {

TEST(Quaternion, DefaultIsIdentity) {
    EXPECT_EQ(Quaternion(), Quaternion(0, 0, 0, 1));
}

TEST(Quaternion, FromAxisAngleNormalisesTheAxis) {
    const Quaternion q(Vec3(0, 0, 5), 3.14159265f / 2);
    // The components use half the angle: sin and cos of 45 degrees are both sqrt(0.5). An axis
    // left at length 5 would make z five times larger.
    EXPECT_FLOAT_EQ(q.x, 0);
    EXPECT_FLOAT_EQ(q.y, 0);
    EXPECT_FLOAT_EQ(q.z, std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(q.w, std::sqrt(0.5f));
}

TEST(Quaternion, Normalize) {
    Quaternion q(0, 3, 0, 4);
    q.normalize();
    EXPECT_EQ(q, Quaternion(0, 0.6f, 0, 0.8f));

    // Zero, near-zero and already unit quaternions must come back unchanged.
    for (const Quaternion& original : {Quaternion(0, 0, 0, 0), Quaternion(0, 0, 0, 9e-7f), Quaternion()}) {
        Quaternion untouched = original;
        untouched.normalize();
        EXPECT_EQ(untouched, original) << original.w;
    }
}

}  // namespace
}  // namespace fern
