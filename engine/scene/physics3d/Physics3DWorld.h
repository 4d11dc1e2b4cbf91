#pragma once

#include <vector>

#include "base/Ref.h"
#include "math/Vec3.h"
#include "scene/physics3d/Physics3DObject.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btConstraintSolver;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btGhostPairCallback;

namespace fern {

class Physics3DComponent;
class Physics3DDebugDrawer;
class Renderer;

// A Bullet dynamics world with the objects it simulates and the components that tie them to nodes. A scene
// steps it once per frame and, while its debug drawing is on, draws its shapes as lines.
class Physics3DWorld : public Ref {
public:
    // Autoreleased; null when allocation fails.
    static Physics3DWorld* create(const Vec3& gravity = Vec3(0, -9.8f, 0));

    void stepSimulate(float dt);

    // Retained until removed. False when the object is already in a world.
    bool addPhysics3DObject(Physics3DObject* object);
    void removePhysics3DObject(Physics3DObject* object);
    // Retained until removed; adds the component's object when it is not here yet.
    bool addPhysics3DComponent(Physics3DComponent* component);
    void removePhysics3DComponent(Physics3DComponent* component);

    void setDebugDrawEnable(bool enable);
    // Whether the Bullet world has a debug drawer.
    bool isDebugDrawEnabled() const;
    void debugDraw(Renderer* renderer);

    // Installs or removes the ghost-pair callback when colliders came or went.
    void setGhostPairCallback();
    // Whether some object wants collision callbacks; the answer is cached until objects or callbacks change.
    bool needCollisionChecking();
    // Reports every contact of the last step to the callbacks of its two objects, A's first.
    void collisionChecking();
    // The object whose rigid body or ghost object `collisionObject` is, or null.
    Physics3DObject* getPhysicsObject(const btCollisionObject* collisionObject) const;

    // An object's callback changed.
    void collisionCheckingDirty() { _collisionCheckingFlag = true; }

    btDiscreteDynamicsWorld* getBtWorld() const { return _btPhyiscsWorld; }
    const std::vector<Physics3DObject*>& getPhysicsObjects() const { return _objects; }

protected:
    Physics3DWorld() = default;
    ~Physics3DWorld() override;
    bool init(const Vec3& gravity);

    std::vector<Physics3DObject*> _objects;               // retained
    std::vector<Physics3DComponent*> _physicsComponents;  // retained
    bool _needCollisionChecking = false;
    bool _collisionCheckingFlag = false;
    bool _needGhostPairCallbackChecking = false;
    Physics3DCollisionInfo _collisionInfo;  // reused by every contact report

    btDefaultCollisionConfiguration* _collisionConfiguration = nullptr;
    btCollisionDispatcher* _dispatcher = nullptr;
    btBroadphaseInterface* _broadphase = nullptr;
    btConstraintSolver* _solver = nullptr;
    btDiscreteDynamicsWorld* _btPhyiscsWorld = nullptr;
    btGhostPairCallback* _btGhostCallback = nullptr;
    Physics3DDebugDrawer* _debugDrawer = nullptr;
};

}  // namespace fern
