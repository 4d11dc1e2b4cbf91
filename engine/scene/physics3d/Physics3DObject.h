#pragma once

#include <functional>
#include <vector>

#include "base/Ref.h"
#include "math/Mat4.h"
#include "math/Vec3.h"

class btCollisionShape;
class btDefaultMotionState;
class btPairCachingGhostObject;
class btRigidBody;

namespace fern {

class Physics3DObject;
class Physics3DWorld;

// One contact between two physics objects, with a point for each contact of the pair.
struct Physics3DCollisionInfo {
    struct CollisionPoint {
        Vec3 localPositionOnA;
        Vec3 worldPositionOnA;
        Vec3 localPositionOnB;
        Vec3 worldPositionOnB;
        Vec3 worldNormalOnB;
    };

    Physics3DObject* objA = nullptr;
    Physics3DObject* objB = nullptr;
    std::vector<CollisionPoint> collisionPointList;
};

// Something a physics world simulates: a rigid body or a collider.
class Physics3DObject : public Ref {
public:
    enum class PhysicsObjType { UNKNOWN = 0, RIGID_BODY = 1, COLLIDER = 2 };
    using CollisionCallbackFunc = std::function<void(const Physics3DCollisionInfo& info)>;

    virtual PhysicsObjType getObjType() const = 0;
    virtual Mat4 getWorldTransform() const = 0;

    // Called for every contact of this object after a simulation step; an empty function calls nothing.
    void setCollisionCallback(const CollisionCallbackFunc& callback);
    const CollisionCallbackFunc& getCollisionCallback() const { return _collisionCallback; }
    bool needCollisionCallback() const { return static_cast<bool>(_collisionCallback); }

    // The world this object was added to, or null.
    Physics3DWorld* getPhysicsWorld() const { return _physicsWorld; }

protected:
    friend class Physics3DWorld;

    Physics3DObject() = default;

    CollisionCallbackFunc _collisionCallback;
    Physics3DWorld* _physicsWorld = nullptr;  // not retained: the world retains its objects
};

// A body that moves under forces, or stays put with mass 0.
class Physics3DRigidBody : public Physics3DObject {
public:
    // Takes over `shape`; `transform` is the starting world transform. Autoreleased; null without a shape.
    static Physics3DRigidBody* create(btCollisionShape* shape, float mass, const Mat4& transform = Mat4());

    PhysicsObjType getObjType() const override { return PhysicsObjType::RIGID_BODY; }
    Mat4 getWorldTransform() const override;
    btRigidBody* getRigidBody() const { return _btRigidBody; }

protected:
    Physics3DRigidBody() = default;
    ~Physics3DRigidBody() override;

    btRigidBody* _btRigidBody = nullptr;
    btDefaultMotionState* _motionState = nullptr;
    btCollisionShape* _shape = nullptr;
};

// A shape that takes no part in the dynamics and only reports what overlaps it.
class Physics3DCollider : public Physics3DObject {
public:
    // Takes over `shape`. Autoreleased; null without a shape.
    static Physics3DCollider* create(btCollisionShape* shape, const Mat4& transform = Mat4());

    PhysicsObjType getObjType() const override { return PhysicsObjType::COLLIDER; }
    Mat4 getWorldTransform() const override;
    btPairCachingGhostObject* getGhostObject() const { return _btGhostObject; }

protected:
    Physics3DCollider() = default;
    ~Physics3DCollider() override;

    btPairCachingGhostObject* _btGhostObject = nullptr;
    btCollisionShape* _shape = nullptr;
};

}  // namespace fern
