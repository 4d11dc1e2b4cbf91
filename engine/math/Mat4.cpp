/*
 * Builds view, projection, rotation and translation matrices, and takes matrices apart again
 * through decomposition and inversion. The builders write straight into the caller's dst in
 * column-major order, for column vectors multiplied on the right. Determinant and inverse share
 * one set of 2x2 minors, and decompose relies on the determinant's sign to detect mirroring.
 * Products and transposes go to MathUtil, whose routines tolerate dst being an input.
 */
#include "math/Mat4.h"

#include <cmath>

#include "math/MathBase.h"
#include "math/MathUtil.h"
#include "math/Quaternion.h"

namespace fern {

namespace {

float axisLength(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The 2x2 minors of columns 0-1 (a) and of columns 2-3 (b): the determinant and
// the adjugate are both built from these twelve products.
struct ColumnPairMinors {
    // inverse() unpacks these fields by position with a structured binding, so their order must
    // stay a0 to a5, then b0 to b5.
    float a0, a1, a2, a3, a4, a5;
    float b0, b1, b2, b3, b4, b5;

    static ColumnPairMinors of(const float* m) {
        ColumnPairMinors c;
        c.a0 = m[0] * m[5] - m[1] * m[4];
        c.a1 = m[0] * m[6] - m[2] * m[4];
        c.a2 = m[0] * m[7] - m[3] * m[4];
        c.a3 = m[1] * m[6] - m[2] * m[5];
        c.a4 = m[1] * m[7] - m[3] * m[5];
        c.a5 = m[2] * m[7] - m[3] * m[6];
        c.b0 = m[8] * m[13] - m[9] * m[12];
        c.b1 = m[8] * m[14] - m[10] * m[12];
        c.b2 = m[8] * m[15] - m[11] * m[12];
        c.b3 = m[9] * m[14] - m[10] * m[13];
        c.b4 = m[9] * m[15] - m[11] * m[13];
        c.b5 = m[10] * m[15] - m[11] * m[14];
        return c;
    }

    // Expansion over column pairs: each minor of columns 0-1 meets the minor of columns 2-3 from
    // the other two rows. For diagonal 2, 3, 4, 1, a0 = 6 and b5 = 4, giving 24.
    float determinant() const { return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0; }
};

}  // namespace

// Forms a right-handed camera frame looking down its negative z axis. The direction of up must not
// be parallel to eye - target: their cross product would be zero, normalize() would leave it so,
// and the matrix would be singular.
void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst) {
    Vec3 upv = up;
    upv.normalize();
    Vec3 zaxis;
    Vec3::subtract(eye, target, &zaxis);
    zaxis.normalize();
    Vec3 xaxis;
    Vec3::cross(upv, zaxis, &xaxis);
    xaxis.normalize();
    Vec3 yaxis;
    // Recomputed from the other two axes, so the given up need not be perpendicular to the view
    // direction.
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    float* m = dst->m;
    // The axes go into the rows, which is the transpose and therefore the inverse of the camera's
    // rotation.
    m[0] = xaxis.x;
    m[1] = yaxis.x;
    m[2] = zaxis.x;
    m[3] = 0.0f;
    m[4] = xaxis.y;
    m[5] = yaxis.y;
    m[6] = zaxis.y;
    m[7] = 0.0f;
    m[8] = xaxis.z;
    m[9] = yaxis.z;
    m[10] = zaxis.z;
    m[11] = 0.0f;
    // Moves the eye to the origin, measured along the camera's axes. With the eye at (0, 0, 10)
    // looking at the origin, m[14] is -10, so the origin lands 10 units in front.
    m[12] = -Vec3::dot(xaxis, eye);
    m[13] = -Vec3::dot(yaxis, eye);
    m[14] = -Vec3::dot(zaxis, eye);
    m[15] = 1.0f;
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                        float upX, float upY, float upZ, Mat4* dst) {
    createLookAt(Vec3(eyeX, eyeY, eyeZ), Vec3(targetX, targetY, targetZ), Vec3(upX, upY, upZ), dst);
}

void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNearPlane, float zFarPlane,
                             Mat4* dst) {
    // Kept in float so that 180 degrees lands exactly on the float nearest pi/2.
    const float theta = fieldOfView * 0.017453292f * 0.5f;
    // At these angles the tangent is zero or unbounded, so no usable factor exists. A field of
    // view of 0 is caught as well, its remainder being 0.
    if (std::fabs(std::fmod(static_cast<double>(theta), 1.5707963705062866)) < MATH_EPSILON) return;

    // At 60 degrees theta is about 0.5236, its tangent 0.577 and the factor 1.732. The aspect
    // ratio and the distance between the planes must be nonzero, as both are divided by.
    const float factor = 1.0f / std::tan(theta);
    const float fn = 1.0f / (zFarPlane - zNearPlane);
    float* m = dst->m;
    for (int i = 0; i < 16; ++i) m[i] = 0.0f;
    m[0] = (1.0f / aspectRatio) * factor;
    m[5] = factor;
    m[10] = -(zFarPlane + zNearPlane) * fn;
    // Makes the resulting w equal to -z, so the later division by w shrinks distant points. With
    // m[10] and m[14], depth runs from -1 at the near plane to 1 at the far plane.
    m[11] = -1.0f;
    m[14] = -2.0f * zFarPlane * zNearPlane * fn;
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNearPlane,
                                       float zFarPlane, Mat4* dst) {
    float* m = dst->m;
    for (int i = 0; i < 16; ++i) m[i] = 0.0f;
    // Scale and offset together map each range to -1..1. For left 0 and right 800, m[0] is 0.0025
    // and m[12] is -1, so x = 800 gives 1. Opposite bounds must differ, or the division is by
    // zero.
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[10] = 2.0f / (zNearPlane - zFarPlane);
    m[12] = (left + right) / (left - right);
    m[13] = (top + bottom) / (bottom - top);
    m[14] = (zNearPlane + zFarPlane) / (zNearPlane - zFarPlane);
    m[15] = 1.0f;
}

// Expects a unit quaternion and does not normalize it; another length would distort the axes. For
// 90 degrees about z, z and w are about 0.7071, so zz2 and wz2 are 1 and the x axis (m[0], m[1])
// becomes (0, 1).
void Mat4::createRotation(const Quaternion& q, Mat4* dst) {
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;
    const float xx2 = q.x * x2;
    const float yy2 = q.y * y2;
    const float zz2 = q.z * z2;
    const float xy2 = q.x * y2;
    const float xz2 = q.x * z2;
    const float yz2 = q.y * z2;
    const float wx2 = q.w * x2;
    const float wy2 = q.w * y2;
    const float wz2 = q.w * z2;

    float* m = dst->m;
    m[0] = 1.0f - yy2 - zz2;
    m[1] = xy2 + wz2;
    m[2] = xz2 - wy2;
    m[3] = 0.0f;
    m[4] = xy2 - wz2;
    m[5] = 1.0f - xx2 - zz2;
    m[6] = yz2 + wx2;
    m[7] = 0.0f;
    m[8] = xz2 + wy2;
    m[9] = yz2 - wx2;
    m[10] = 1.0f - xx2 - yy2;
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

void Mat4::createTranslation(float x, float y, float z, Mat4* dst) {
    *dst = IDENTITY;
    dst->m[12] = x;
    dst->m[13] = y;
    dst->m[14] = z;
}

// Reads the scale as the lengths of the first three columns and the rotation from those columns
// once normalized. Translation and scale are written before the zero-axis check, so they hold
// values even when it returns false; rotation is then untouched. Shear has no output of its own.
bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const {
    if (translation) translation->set(m[12], m[13], m[14]);
    if (!scale && !rotation) return true;

    Vec3 xaxis(m[0], m[1], m[2]);
    Vec3 yaxis(m[4], m[5], m[6]);
    Vec3 zaxis(m[8], m[9], m[10]);
    const float scaleX = axisLength(xaxis);
    const float scaleY = axisLength(yaxis);
    float scaleZ = axisLength(zaxis);
    // A mirrored matrix is reported as a negative z scale.
    if (determinant() < 0) scaleZ = -scaleZ;
    if (scale) scale->set(scaleX, scaleY, scaleZ);

    if (!rotation) return true;
    if (scaleX < MATH_TOLERANCE || scaleY < MATH_TOLERANCE || std::fabs(scaleZ) < MATH_TOLERANCE)
        return false;

    // Dividing by the signed scaleZ also flips the z axis of a mirrored matrix, leaving a proper
    // rotation that a quaternion can express.
    xaxis = Vec3(xaxis.x / scaleX, xaxis.y / scaleX, xaxis.z / scaleX);
    yaxis = Vec3(yaxis.x / scaleY, yaxis.y / scaleY, yaxis.z / scaleY);
    zaxis = Vec3(zaxis.x / scaleZ, zaxis.y / scaleZ, zaxis.z / scaleZ);

    // For a pure rotation this equals 4w². The identity gives 4, so s = 0.25 and w = 1.
    const float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
    if (trace > MATH_EPSILON) {
        const float s = 0.5f / static_cast<float>(std::sqrt(static_cast<double>(trace)));
        rotation->w = 0.25f / s;
        rotation->x = (yaxis.z - zaxis.y) * s;
        rotation->y = (zaxis.x - xaxis.z) * s;
        rotation->z = (xaxis.y - yaxis.x) * s;
    } else if (xaxis.x > yaxis.y && xaxis.x > zaxis.z) {
        // With w near zero, dividing by it would be unstable, so the largest diagonal entry picks
        // the component to solve first. Half a turn about x has diagonal 1, -1, -1: the root is 2,
        // s is 0.25 and x is 1.
        const float s =
            0.5f / static_cast<float>(std::sqrt(static_cast<double>(1.0f + xaxis.x - yaxis.y - zaxis.z)));
        rotation->w = (yaxis.z - zaxis.y) * s;
        rotation->x = 0.25f / s;
        rotation->y = (yaxis.x + xaxis.y) * s;
        rotation->z = (zaxis.x + xaxis.z) * s;
    } else if (yaxis.y > zaxis.z) {
        const float s =
            0.5f / static_cast<float>(std::sqrt(static_cast<double>(1.0f + yaxis.y - xaxis.x - zaxis.z)));
        rotation->w = (zaxis.x - xaxis.z) * s;
        rotation->x = (yaxis.x + xaxis.y) * s;
        rotation->y = 0.25f / s;
        rotation->z = (zaxis.y + yaxis.z) * s;
    } else {
        const float s =
            0.5f / static_cast<float>(std::sqrt(static_cast<double>(1.0f + zaxis.z - xaxis.x - yaxis.y)));
        rotation->w = (xaxis.y - yaxis.x) * s;
        rotation->x = (zaxis.x + xaxis.z) * s;
        rotation->y = (zaxis.y + yaxis.z) * s;
        rotation->z = 0.25f / s;
    }
    return true;
}

bool Mat4::getRotation(Quaternion* rotation) const {
    // With a null rotation, decompose returns true and writes nothing.
    return decompose(nullptr, rotation, nullptr);
}

float Mat4::determinant() const {
    return ColumnPairMinors::of(m).determinant();
}

bool Mat4::inverse() {
    const ColumnPairMinors minors = ColumnPairMinors::of(m);
    const float det = minors.determinant();
    if (std::fabs(det) <= MATH_TOLERANCE) return false;

    // Copies of the minors and a separate result matrix keep m readable until the whole adjugate
    // is done; writing into m earlier would corrupt later entries.
    const auto [a0, a1, a2, a3, a4, a5, b0, b1, b2, b3, b4, b5] = minors;
    Mat4 adjugate;
    float* r = adjugate.m;
    r[0] = m[5] * b5 - m[6] * b4 + m[7] * b3;
    r[1] = -m[1] * b5 + m[2] * b4 - m[3] * b3;
    r[2] = m[13] * a5 - m[14] * a4 + m[15] * a3;
    r[3] = -m[9] * a5 + m[10] * a4 - m[11] * a3;
    r[4] = -m[4] * b5 + m[6] * b2 - m[7] * b1;
    r[5] = m[0] * b5 - m[2] * b2 + m[3] * b1;
    r[6] = -m[12] * a5 + m[14] * a2 - m[15] * a1;
    r[7] = m[8] * a5 - m[10] * a2 + m[11] * a1;
    r[8] = m[4] * b4 - m[5] * b2 + m[7] * b0;
    r[9] = -m[0] * b4 + m[1] * b2 - m[3] * b0;
    r[10] = m[12] * a4 - m[13] * a2 + m[15] * a0;
    r[11] = -m[8] * a4 + m[9] * a2 - m[11] * a0;
    r[12] = -m[4] * b3 + m[5] * b1 - m[6] * b0;
    r[13] = m[0] * b3 - m[1] * b1 + m[2] * b0;
    r[14] = -m[12] * a3 + m[13] * a1 - m[14] * a0;
    r[15] = m[8] * a3 - m[9] * a1 + m[10] * a0;
    // The inverse is the adjugate divided by the determinant.
    MathUtil::multiplyMatrix(r, 1.0f / det, m);
    return true;
}

Mat4 Mat4::getInversed() const {
    Mat4 copy = *this;
    // The result flag is dropped, so a singular matrix comes back as an unchanged copy. Call
    // inverse() where failure must be noticed.
    copy.inverse();
    return copy;
}

void Mat4::multiply(const Mat4& mat) {
    MathUtil::multiplyMatrix(m, mat.m, m);
}

void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst) {
    MathUtil::multiplyMatrix(m1.m, m2.m, dst->m);
}

void Mat4::transpose() {
    MathUtil::transposeMatrix(m, m);
}

bool Mat4::operator==(const Mat4& mat) const {
    for (int i = 0; i < 16; ++i) {
        // Exact comparison: rounding differences count, and a matrix holding a NaN is unequal even
        // to itself.
        if (m[i] != mat.m[i]) return false;
    }
    return true;
}

}  // namespace fern
