#include "scene/physics3d/Physics3DConvert.h"

namespace fern {

Vec3 convertBulletVector3ToVec3(const btVector3& vector) {
    return Vec3(vector.x(), vector.y(), vector.z());
}

btTransform convertMat4ToBulletTransform(const Mat4& mat) {
    // Mat4 is column-major, so the basis rows gather every fourth value.
    const btMatrix3x3 basis(mat.m[0], mat.m[4], mat.m[8], mat.m[1], mat.m[5], mat.m[9], mat.m[2], mat.m[6],
                            mat.m[10]);
    return btTransform(basis, btVector3(mat.m[12], mat.m[13], mat.m[14]));
}

Mat4 convertBulletTransformToMat4(const btTransform& transform) {
    Mat4 mat;
    transform.getOpenGLMatrix(mat.m);
    return mat;
}

}  // namespace fern
