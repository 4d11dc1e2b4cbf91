#include "scene/physics3d/Physics3DObject.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <new>

#include "scene/physics3d/Physics3DConvert.h"
#include "scene/physics3d/Physics3DWorld.h"

namespace fern {

void Physics3DObject::setCollisionCallback(const CollisionCallbackFunc& callback) {
    _collisionCallback = callback;
    if (_physicsWorld) _physicsWorld->collisionCheckingDirty();
}

// ---- Physics3DRigidBody

Physics3DRigidBody* Physics3DRigidBody::create(btCollisionShape* shape, float mass, const Mat4& transform) {
    if (!shape) return nullptr;
    auto* body = new (std::nothrow) Physics3DRigidBody();
    if (!body) {
        delete shape;
        return nullptr;
    }
    body->_shape = shape;
    btVector3 inertia(0, 0, 0);
    if (mass != 0) shape->calculateLocalInertia(mass, inertia);
    body->_motionState = new btDefaultMotionState(convertMat4ToBulletTransform(transform));
    body->_btRigidBody = new btRigidBody(mass, body->_motionState, shape, inertia);
    body->autorelease();
    return body;
}

Physics3DRigidBody::~Physics3DRigidBody() {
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
    auto* collider = new (std::nothrow) Physics3DCollider();
    if (!collider) {
        delete shape;
        return nullptr;
    }
    collider->_shape = shape;
    collider->_btGhostObject = new btPairCachingGhostObject();
    collider->_btGhostObject->setCollisionShape(shape);
    collider->_btGhostObject->setWorldTransform(convertMat4ToBulletTransform(transform));
    collider->_btGhostObject->setCollisionFlags(collider->_btGhostObject->getCollisionFlags() |
                                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
    collider->autorelease();
    return collider;
}

Physics3DCollider::~Physics3DCollider() {
    delete _btGhostObject;
    delete _shape;
}

Mat4 Physics3DCollider::getWorldTransform() const {
    return convertBulletTransformToMat4(_btGhostObject->getWorldTransform());
}

}  // namespace fern
