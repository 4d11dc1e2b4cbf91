/*
 * Wraps Bullet bodies and ghost objects in reference-counted objects that a physics world can
 * hold. Each create method takes over the collision shape, builds the Bullet object around it and
 * places it at the given transform; the destructor frees what was built. Transforms are read
 * straight from the Bullet object, so they reflect the latest step or direct change.
 */
#include "scene/physics3d/Physics3DObject.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <new>

#include "scene/physics3d/Physics3DConvert.h"
#include "scene/physics3d/Physics3DWorld.h"

namespace fern {

void Physics3DObject::setCollisionCallback(const CollisionCallbackFunc& callback) {
    _collisionCallback = callback;
    // The world caches whether any of its objects has a callback, so it must look again. An object
    // outside a world needs no notice, because adding it triggers the same check.
    if (_physicsWorld) _physicsWorld->collisionCheckingDirty();
}

// ---- Physics3DRigidBody

Physics3DRigidBody* Physics3DRigidBody::create(btCollisionShape* shape, float mass, const Mat4& transform) {
    if (!shape) return nullptr;
    auto* made = new (std::nothrow) Physics3DRigidBody();
    if (!made) {
        // The shape already belongs to this method, so it is freed even when no body can be made.
        delete shape;
        return nullptr;
    }
    return createWith(made, [&](Physics3DRigidBody* body) {
        body->_shape = shape;
        btVector3 inertia(0, 0, 0);
        // Bullet treats mass 0 as static, for which the inertia stays zero.
        if (mass != 0) shape->calculateLocalInertia(mass, inertia);
        body->_motionState = new btDefaultMotionState(convertMat4ToBulletTransform(transform));
        body->_btRigidBody = new btRigidBody(mass, body->_motionState, shape, inertia);
        return true;
    });
}

Physics3DRigidBody::~Physics3DRigidBody() {
    // The body points to its motion state and shape, so it goes before them.
    delete _btRigidBody;
    delete _motionState;
    delete _shape;
}

Mat4 Physics3DRigidBody::getWorldTransform() const {
    return convertBulletTransformToMat4(_btRigidBody->getWorldTransform());
}

// ---- Physics3DCollider

Physics3DCollider* Physics3DCollider::create(btCollisionShape* shape, const Mat4& transform) {
    if (!shape) return nullptr;
    auto* made = new (std::nothrow) Physics3DCollider();
    if (!made) {
        delete shape;
        return nullptr;
    }
    return createWith(made, [&](Physics3DCollider* collider) {
        collider->_shape = shape;
        collider->_btGhostObject = new btPairCachingGhostObject();
        collider->_btGhostObject->setCollisionShape(shape);
        collider->_btGhostObject->setWorldTransform(convertMat4ToBulletTransform(transform));
        // Overlaps are still detected, but the solver does not push anything away from the ghost
        // object. The existing flags are kept.
        collider->_btGhostObject->setCollisionFlags(collider->_btGhostObject->getCollisionFlags() |
                                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
        return true;
    });
}

Physics3DCollider::~Physics3DCollider() {
    // The ghost object goes first, since it refers to the shape.
    delete _btGhostObject;
    delete _shape;
}

Mat4 Physics3DCollider::getWorldTransform() const {
    return convertBulletTransformToMat4(_btGhostObject->getWorldTransform());
}

}  // namespace fern
