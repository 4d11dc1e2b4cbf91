#pragma once

#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "math/Mat4.h"
#include "math/Vec3.h"

namespace fern {

Vec3 convertBulletVector3ToVec3(const btVector3& vector);
// The rotation and translation of `mat`; a projective part is dropped.
btTransform convertMat4ToBulletTransform(const Mat4& mat);
Mat4 convertBulletTransformToMat4(const btTransform& transform);

}  // namespace fern
