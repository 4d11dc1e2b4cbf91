/*
 * Checks the 4x4 matrix: the projection and view builders, products, inversion, transposing,
 * transforming vectors, and splitting a matrix into scale, rotation and translation. Elements are
 * stored column by column, with the translation in elements 12 to 14. A shared sample matrix of
 * known parts feeds the inverse, translate and decompose tests, which can therefore compare with
 * the values it was built from. Where a function has to fill or spare its destination, the tests
 * first load it with sevens.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/Mat4.h"
#include "math/Quaternion.h"

namespace fern {
namespace {

// A matrix with no zero or one in it, so an element that a builder forgets to write keeps a value
// that no expected matrix has.
Mat4 filled(float value) {
    Mat4 m;
    for (float& e : m.m) e = value;
    return m;
}

// A general invertible matrix: rotation, non-uniform scale and translation.
Mat4 sampleTransform() {
    Mat4 rotation, scale, result;
    // The axis is not of unit length, which the quaternion's constructor has to make up for.
    Mat4::createRotation(Quaternion(Vec3(1, 2, 3), 0.7f), &rotation);
    scale.m[0] = 2;
    scale.m[5] = 3;
    scale.m[10] = 0.5f;
    Mat4::createTranslation(4, -5, 6, &result);
    // Each product goes on the right, giving translation · rotation · scale: a point is scaled
    // first, then turned, then moved.
    result.multiply(rotation);
    result.multiply(scale);
    return result;
}

void expectNear(const Mat4& actual, const Mat4& expected, float tolerance) {
    // With a tolerance of 0 this demands equal elements.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

TEST(Mat4, DefaultIsIdentity) {
    const Mat4 m;
    EXPECT_EQ(m, Mat4::IDENTITY);
    // Indices 0, 5, 10 and 15, the multiples of 5, form the diagonal.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], i % 5 == 0 ? 1.0f : 0.0f);
}

TEST(Mat4, OrthographicForTheDesignCanvas) {
    Mat4 m = filled(7);
    Mat4::createOrthographicOffCenter(0, 640, 0, 960, -1024, 1024, &m);
    // 2 / 640 = 0.003125, and the z scale is -2 / 2048. The -1 entries move x = 0 and y = 0 to the
    // edge at -1, and element 14 is 0 because near and far lie evenly about zero.
    const float expected[16] = {0.003125f, 0, 0, 0, 0, 2.0f / 960, 0, 0, 0, 0, -1.0f / 1024, 0, -1, -1, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.m[i], expected[i]) << "element " << i;
    EXPECT_NEAR(m.m[5], 0.00208333f, 1e-8f);
}

TEST(Mat4, PerspectiveValues) {
    Mat4 m = filled(7);
    Mat4::createPerspective(60, 1.5f, 0.1f, 100, &m);
    // The field of view is given in degrees and halved: 60 becomes 30 degrees, and 1 / tan(30°) is
    // about 1.732.
    const float factor = 1.0f / std::tan(30.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(m.m[0], factor / 1.5f);
    EXPECT_FLOAT_EQ(m.m[5], factor);
    EXPECT_FLOAT_EQ(m.m[10], -100.1f / 99.9f);
    EXPECT_FLOAT_EQ(m.m[11], -1);
    // -2 · far · near / (far - near) = -2 · 100 · 0.1 / 99.9.
    EXPECT_FLOAT_EQ(m.m[14], -20.0f / 99.9f);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15}) EXPECT_EQ(m.m[i], 0.0f) << "element " << i;
}

TEST(Mat4, PerspectiveWithDegenerateAngleLeavesDestinationAlone) {
    // Half of these angles is 0, 90 and 180 degrees, where the tangent is zero or has no finite
    // value, so no factor can be formed from it.
    for (float fov : {0.0f, 180.0f, 360.0f}) {
        Mat4 m = filled(7);
        Mat4::createPerspective(fov, 1.5f, 0.1f, 100, &m);
        EXPECT_EQ(m, filled(7)) << fov;
    }
}

TEST(Mat4, LookAtFromPositiveZ) {
    Mat4 m = filled(7);
    // The up vector has length 2, yet the result must be free of any scale, so it has to be
    // normalised on the way.
    Mat4::createLookAt(Vec3(0, 0, 10), Vec3(0, 0, 0), Vec3(0, 2, 0), &m);
    Mat4 expected;
    expected.m[14] = -10;
    EXPECT_EQ(m, expected);

    Mat4::createLookAt(3, 4, 5, 3, 4, -1, 0, 1, 0, &m);
    Vec3 target;
    m.transformVector(3, 4, -1, 1, &target);
    EXPECT_NEAR(target.x, 0, 1e-6f);
    EXPECT_NEAR(target.y, 0, 1e-6f);
    // The eye at z = 5 looks at z = -1, six units away, and the view direction is negative z.
    EXPECT_NEAR(target.z, -6, 1e-5f);
}

TEST(Mat4, InverseOfSingularMatrixFailsAndLeavesItUnchanged) {
    Mat4 m = sampleTransform();
    m.m[4] = m.m[5] = m.m[6] = m.m[7] = 0;  // zero second column
    const Mat4 before = m;
    // A column of zeros puts a zero into each product of the determinant, so this is exactly 0.
    EXPECT_EQ(m.determinant(), 0.0f);
    EXPECT_FALSE(m.inverse());
    EXPECT_EQ(m, before);
    // getInversed hands back the matrix unchanged on failure, so a caller who must know has to
    // call inverse and look at its result.
    EXPECT_EQ(m.getInversed(), before);

    // Singular is judged by a tolerance and not by comparing with zero, so this matrix is refused
    // although its determinant is not zero on paper.
    Mat4 tiny;
    for (int i : {0, 5, 10}) tiny.m[i] = 1e-13f;  // determinant 1e-39, below the tolerance
    EXPECT_FALSE(tiny.inverse());
}

TEST(Mat4, InverseTimesMatrixIsIdentity) {
    const Mat4 m = sampleTransform();
    Mat4 inv = m;
    ASSERT_TRUE(inv.inverse());
    // Multiplied from both sides, since a product that is right on one side only would not be an
    // inverse.
    expectNear(m * inv, Mat4::IDENTITY, 1e-5f);
    expectNear(inv * m, Mat4::IDENTITY, 1e-5f);
    expectNear(m.getInversed(), inv, 0);
    EXPECT_NEAR(m.determinant() * inv.determinant(), 1.0f, 1e-5f);
    EXPECT_NEAR(m.determinant(), 3.0f, 1e-5f);  // rotation times scales 2 × 3 × 0.5
}

TEST(Mat4, MultiplyAppliesTheRightOperandFirst) {
    Mat4 translation, scale;
    Mat4::createTranslation(10, 20, 30, &translation);
    scale.m[0] = scale.m[5] = scale.m[10] = 2;
    Vec3 p;
    (translation * scale).transformVector(1, 1, 1, 1, &p);
    // Scaled to (2, 2, 2) and then moved by (10, 20, 30).
    EXPECT_EQ(p, Vec3(12, 22, 32));
    (scale * translation).transformVector(1, 1, 1, 1, &p);
    // Moved to (11, 21, 31) and then doubled.
    EXPECT_EQ(p, Vec3(22, 42, 62));

    Mat4 inPlace = translation;
    // Operand and destination are the same object here, so the product must not overwrite elements
    // it has yet to read. Moving by 10 twice gives 20.
    inPlace.multiply(inPlace);
    EXPECT_EQ(inPlace.m[12], 20);
    Mat4 dst;
    Mat4::multiply(translation, scale, &dst);
    EXPECT_EQ(dst, translation * scale);
}

TEST(Mat4, TranslateMatchesMultiplyingByATranslation) {
    Mat4 m = sampleTransform();
    Mat4 translation;
    Mat4::createTranslation(1.5f, -2, 3, &translation);
    const Mat4 expected = m * translation;
    m.translate(1.5f, -2, 3);
    // Compared exactly, so translate has to do the same arithmetic as the full product.
    EXPECT_EQ(m, expected);
}

TEST(Mat4, TransposeInPlace) {
    Mat4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i);
    m.transpose();
    for (int c = 0; c < 4; ++c) {
        // Element r * 4 + c held its own index before and must now sit at c * 4 + r.
        for (int r = 0; r < 4; ++r) EXPECT_EQ(m.m[c * 4 + r], static_cast<float>(r * 4 + c));
    }
}

TEST(Mat4, TransformVectorTreatsVec3AsDirection) {
    Mat4 m;
    Mat4::createTranslation(10, 20, 30, &m);
    m.m[0] = 2;
    Vec3 d;
    m.transformVector(Vec3(1, 1, 1), &d);
    // A Vec3 is taken with w = 0, which leaves the translation out: only the x scale of 2 shows.
    EXPECT_EQ(d, Vec3(2, 1, 1));
    m.transformVector(1, 1, 1, 1, &d);
    // With w = 1 the translation counts: 2 + 10, 1 + 20 and 1 + 30.
    EXPECT_EQ(d, Vec3(12, 21, 31));

    Vec4 v(1, 1, 1, 1);
    m.transformVector(&v);
    // The one-argument form writes the result back into the vector it reads.
    EXPECT_EQ(v, Vec4(12, 21, 31, 1));
    Vec4 out;
    m.transformVector(Vec4(1, 0, 0, 0), &out);
    EXPECT_EQ(out, Vec4(2, 0, 0, 0));
}

TEST(Mat4, DecomposeRecoversScaleRotationAndTranslation) {
    const Quaternion rotation(Vec3(1, 2, 3), 0.7f);
    const Mat4 m = sampleTransform();
    Vec3 scale, translation;
    Quaternion q;
    ASSERT_TRUE(m.decompose(&scale, &q, &translation));
    EXPECT_EQ(translation, Vec3(4, -5, 6));
    EXPECT_NEAR(scale.x, 2, 1e-5f);
    EXPECT_NEAR(scale.y, 3, 1e-5f);
    EXPECT_NEAR(scale.z, 0.5f, 1e-5f);
    // w is cos(0.35) and clearly positive, so the components can be compared directly, without a
    // choice between q and -q.
    EXPECT_NEAR(q.x, rotation.x, 1e-5f);
    EXPECT_NEAR(q.y, rotation.y, 1e-5f);
    EXPECT_NEAR(q.z, rotation.z, 1e-5f);
    EXPECT_NEAR(q.w, rotation.w, 1e-5f);
}

TEST(Mat4, DecomposeTakesEveryRotationBranch) {
    // Half-turns give a trace of -1 and force the branches keyed on the largest diagonal element.
    const Vec3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {-2, 0.5f, 1}};
    for (const Vec3& axis : axes) {
        // The trace is 1 + 2·cos(angle): about 2.84 for 0.4, which takes the plain branch, and -1
        // for the half-turn.
        for (float angle : {0.4f, 3.14159265f}) {
            const Quaternion expected(axis, angle);
            Mat4 m;
            Mat4::createRotation(expected, &m);
            Quaternion q;
            Quaternion::createFromRotationMatrix(m, &q);
            // q and -q are the same rotation.
            const float sign =
                (q.x * expected.x + q.y * expected.y + q.z * expected.z + q.w * expected.w) < 0 ? -1 : 1;
            // For equal rotations the dot product above is close to 1 or -1, and its sign turns q
            // to the same side as the expected value. At a half-turn w is almost zero, so either
            // side may come out.
            EXPECT_NEAR(q.x * sign, expected.x, 1e-5f)
                << axis.x << "," << axis.y << "," << axis.z << " " << angle;
            EXPECT_NEAR(q.y * sign, expected.y, 1e-5f);
            EXPECT_NEAR(q.z * sign, expected.z, 1e-5f);
            EXPECT_NEAR(q.w * sign, expected.w, 1e-5f);
        }
    }
}

TEST(Mat4, DecomposeWithZeroAxisFailsOnlyForRotation) {
    Mat4 m;
    Mat4::createTranslation(1, 2, 3, &m);
    m.m[5] = 0;  // y axis collapsed
    Vec3 scale, translation;
    Quaternion q;
    // A rotation cannot be read from an axis of length zero, so asking for one makes the whole
    // call fail.
    EXPECT_FALSE(m.decompose(&scale, &q, &translation));
    EXPECT_FALSE(m.getRotation(&q));
    // A null pointer leaves out that part together with its checks, so the same matrix now
    // succeeds.
    EXPECT_TRUE(m.decompose(&scale, nullptr, &translation));
    EXPECT_EQ(scale, Vec3(1, 0, 1));
    EXPECT_EQ(translation, Vec3(1, 2, 3));
    EXPECT_TRUE(m.decompose(nullptr, nullptr, nullptr));
}

TEST(Mat4, MirroredMatrixDecomposesWithNegativeZScale) {
    Mat4 m;
    m.m[0] = -2;  // mirror x
    Vec3 scale;
    Quaternion q;
    ASSERT_TRUE(m.decompose(&scale, &q, nullptr));
    // A quaternion cannot hold a mirroring. The axis lengths come out positive, so the negative
    // determinant is put on z, whichever axis was mirrored.
    EXPECT_EQ(scale, Vec3(2, 1, -1));
    Mat4 rebuilt, scaleMatrix;
    Mat4::createRotation(q, &rebuilt);
    scaleMatrix.m[0] = scale.x;
    scaleMatrix.m[5] = scale.y;
    scaleMatrix.m[10] = scale.z;
    // With -1 on z, the rotation has to be a half-turn about y, diag(-1, 1, -1); times diag(2, 1,
    // -1) that gives diag(-2, 1, 1) again.
    expectNear(rebuilt * scaleMatrix, m, 1e-6f);
}

}  // namespace
}  // namespace fern
