#pragma once

#include "math/MathUtil.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace fern {

struct Quaternion;

// 4x4 float matrix stored column by column: m[12], m[13], m[14] hold the translation.
class Mat4 {
public:
    float m[16];

    constexpr Mat4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                             float upX, float upY, float upZ, Mat4* dst);
    // fieldOfView is vertical, in degrees; a half-angle at a multiple of pi/2 leaves dst as it was.
    static void createPerspective(float fieldOfView, float aspectRatio, float zNearPlane, float zFarPlane,
                                  Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top,
                                            float zNearPlane, float zFarPlane, Mat4* dst);
    static void createRotation(const Quaternion& quaternion, Mat4* dst);
    static void createTranslation(float x, float y, float z, Mat4* dst);

    // Each output may be null; a rotation cannot be recovered from a zero axis.
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
    bool getRotation(Quaternion* rotation) const;
    float determinant() const;
    // Fails and leaves the matrix as it was when it is singular.
    bool inverse();
    Mat4 getInversed() const;

    // this = this × mat
    void multiply(const Mat4& mat);
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst);
    // this = this × translation(x, y, z): the last column changes, the others stay.
    void translate(float x, float y, float z) {
        for (int r = 0; r < 4; ++r) m[12 + r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
    }
    void transpose();

    void transformVector(float x, float y, float z, float w, Vec3* dst) const {
        MathUtil::transformVec4(m, x, y, z, w, &dst->x);
    }
    // A direction: w = 0.
    void transformVector(const Vec3& vector, Vec3* dst) const {
        transformVector(vector.x, vector.y, vector.z, 0.0f, dst);
    }
    void transformVector(Vec4* vector) const { MathUtil::transformVec4(m, &vector->x, &vector->x); }
    void transformVector(const Vec4& vector, Vec4* dst) const {
        MathUtil::transformVec4(m, &vector.x, &dst->x);
    }

    Mat4 operator*(const Mat4& mat) const {
        Mat4 result;
        multiply(*this, mat, &result);
        return result;
    }
    bool operator==(const Mat4& mat) const;
    bool operator!=(const Mat4& mat) const { return !(*this == mat); }

    static const Mat4 IDENTITY;
};

inline constexpr Mat4 Mat4::IDENTITY{};

}  // namespace fern
