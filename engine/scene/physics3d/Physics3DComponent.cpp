/*
 * Copies transforms between a node and its physics object around each simulation step. preSimulate
 * pushes the node's transform before the step and postSimulate pulls the object's afterwards, each
 * only if its flag is set and both the object and the owner exist. A fixed offset separates the
 * two: pushing multiplies by it, pulling by its inverse. Scale is stripped in both directions,
 * since only position and rotation are exchanged.
 */
#include "scene/physics3d/Physics3DComponent.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <cmath>
#include <new>

#include "scene/Node.h"
#include "scene/physics3d/Physics3DConvert.h"
#include "scene/physics3d/Physics3DObject.h"

namespace fern {

namespace {

// Divides each of the three axis columns by its length.
void removeScale(Mat4* mat) {
    // Only the first three columns change, so the translation in the fourth is kept. A column (0,
    // 3, 0) has length 3 and becomes (0, 1, 0).
    for (int column = 0; column < 3; ++column) {
        float* axis = &mat->m[column * 4];
        const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        axis[0] /= length;
        axis[1] /= length;
        axis[2] /= length;
    }
}

// Both syncs return early for other types, which is what makes the cast to a collider valid once a
// rigid body is ruled out.
bool isSynced(const Physics3DObject* object) {
    const auto type = object->getObjType();
    return type == Physics3DObject::PhysicsObjType::RIGID_BODY ||
           type == Physics3DObject::PhysicsObjType::COLLIDER;
}

}  // namespace

Physics3DComponent* Physics3DComponent::create(Physics3DObject* object, const Vec3& translateInPhysics,
                                               const Quaternion& rotInPhysics) {
    return createWith(new (std::nothrow) Physics3DComponent(), [&](Physics3DComponent* component) {
        component->setName(getPhysics3DComponentName());
        assignRetained(component->_physics3DObj, object);
        component->setTransformInPhysics(translateInPhysics, rotInPhysics);
        return true;
    });
}

Physics3DComponent::~Physics3DComponent() {
    if (_physics3DObj) _physics3DObj->release();
}

void Physics3DComponent::setTransformInPhysics(const Vec3& translateInPhysics,
                                               const Quaternion& rotInPhysics) {
    // The offset rotates first and then translates. Its inverse must be refreshed with it, or
    // pushing and pulling would use different offsets.
    Mat4::createRotation(rotInPhysics, &_transformInPhysics);
    _transformInPhysics.m[12] = translateInPhysics.x;
    _transformInPhysics.m[13] = translateInPhysics.y;
    _transformInPhysics.m[14] = translateInPhysics.z;
    _invTransformInPhysics = _transformInPhysics.getInversed();
}

void Physics3DComponent::preSimulate() {
    if ((_syncFlag & NODE_TO_PHYSICS) && _physics3DObj && _owner) syncNodeToPhysics();
}

void Physics3DComponent::postSimulate() {
    if ((_syncFlag & PHYSICS_TO_NODE) && _physics3DObj && _owner) syncPhysicsToNode();
}

void Physics3DComponent::syncNodeToPhysics() {
    if (!isSynced(_physics3DObj)) return;
    Mat4 mat = _owner->getNodeToWorldTransform();
    removeScale(&mat);
    // Multiplying on the right applies the offset in the node's own axes. The scale is already
    // gone, so an offset of 2 along x stays 2 even for a node scaled by 3.
    mat = mat * _transformInPhysics;
    const btTransform transform = convertMat4ToBulletTransform(mat);

    if (_physics3DObj->getObjType() == Physics3DObject::PhysicsObjType::RIGID_BODY) {
        btRigidBody* body = static_cast<Physics3DRigidBody*>(_physics3DObj)->getRigidBody();
        btMotionState* motionState = body->getMotionState();
        motionState->setWorldTransform(transform);
        // Setting the motion state again makes the body take its transform.
        body->setMotionState(motionState);
    } else {
        // A ghost object has no motion state, so its transform is written directly.
        static_cast<Physics3DCollider*>(_physics3DObj)->getGhostObject()->setWorldTransform(transform);
    }
}

void Physics3DComponent::syncPhysicsToNode() {
    if (!isSynced(_physics3DObj)) return;
    Mat4 parentMat;
    if (Node* parent = _owner->getParent()) parentMat = parent->getNodeToWorldTransform();
    // The parent's inverse turns the object's world transform into one relative to the parent, as
    // the node's setters expect; without a parent the default matrix is used. A scaled parent
    // leaves its inverse scale in the axes, 0.5 for a scale of 2, which removeScale takes out.
    Mat4 mat = parentMat.getInversed() * _physics3DObj->getWorldTransform();
    removeScale(&mat);
    mat = mat * _invTransformInPhysics;

    Vec3 scale, translation;
    Quaternion rotation;
    mat.decompose(&scale, &rotation, &translation);
    // The decomposed scale is not written back, so the node keeps its own.
    _owner->setPosition3D(translation);
    rotation.normalize();
    _owner->setRotationQuat(rotation);
}

}  // namespace fern
