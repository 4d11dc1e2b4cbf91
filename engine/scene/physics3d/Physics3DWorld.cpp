/*
 * Runs a Bullet dynamics world and keeps it in step with scene nodes and collision callbacks.
 * Objects and components are retained in two lists, and adding a component also brings in its
 * object. A call to stepSimulate pushes node transforms, advances Bullet, pulls the results back
 * and then reports contacts. Two flags mark cached answers as stale, one for the presence of
 * colliders and one for the presence of callbacks, so that the object list is searched only after
 * a change.
 */
#include "scene/physics3d/Physics3DWorld.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <new>

#include "scene/physics3d/Physics3DComponent.h"
#include "scene/physics3d/Physics3DConvert.h"
#include "scene/physics3d/Physics3DDebugDrawer.h"

namespace fern {

namespace {

// Bullet's fixed step and the most steps one frame may take.
constexpr int kMaxSubSteps = 3;
// With a dt of 0.11 s, six steps are due but only three run, advancing the simulation by 0.05 s;
// Bullet drops the other three steps. Slow frames thus slow the simulation down rather than adding
// ever more work.
constexpr btScalar kFixedTimeStep = 1.0f / 60.0f;

}  // namespace

Physics3DWorld* Physics3DWorld::create(const Vec3& gravity) {
    return createWith(new (std::nothrow) Physics3DWorld(),
                      [&](Physics3DWorld* world) { return world->init(gravity); });
}

bool Physics3DWorld::init(const Vec3& gravity) {
    // The parts are built in order of dependence: the dispatcher needs the configuration, and the
    // world needs all four. The world does not own them, so they are kept for the destructor to
    // free.
    _collisionConfiguration = new btDefaultCollisionConfiguration();
    _dispatcher = new btCollisionDispatcher(_collisionConfiguration);
    _broadphase = new btDbvtBroadphase();
    _solver = new btSequentialImpulseConstraintSolver();
    _btPhyiscsWorld = new btDiscreteDynamicsWorld(_dispatcher, _broadphase, _solver, _collisionConfiguration);
    _btPhyiscsWorld->setGravity(btVector3(gravity.x, gravity.y, gravity.z));
    // Only created here; setGhostPairCallback installs it once a collider is present.
    _btGhostCallback = new btGhostPairCallback();
    return true;
}

Physics3DWorld::~Physics3DWorld() {
    // Components go first, each dropping the list's hold on it. The objects are then removed one
    // by one while the Bullet world still exists, which also clears the world pointer of those
    // that others still retain.
    for (Physics3DComponent* component : _physicsComponents) component->release();
    while (!_objects.empty()) removePhysics3DObject(_objects.back());
    // The drawer is detached before it is deleted, so Bullet is not left with a dangling pointer.
    // The world then goes before the parts it refers to, in the reverse of their creation.
    if (_btPhyiscsWorld) _btPhyiscsWorld->setDebugDrawer(nullptr);
    delete _debugDrawer;
    delete _btPhyiscsWorld;
    delete _btGhostCallback;
    delete _solver;
    delete _broadphase;
    delete _dispatcher;
    delete _collisionConfiguration;
}

bool Physics3DWorld::addPhysics3DObject(Physics3DObject* object) {
    // An object can be in one world at a time, so one that already has a world is refused, even if
    // it is this one.
    if (!object || object->_physicsWorld || !_btPhyiscsWorld) return false;
    switch (object->getObjType()) {
        case Physics3DObject::PhysicsObjType::RIGID_BODY:
            _btPhyiscsWorld->addRigidBody(static_cast<Physics3DRigidBody*>(object)->getRigidBody());
            break;
        case Physics3DObject::PhysicsObjType::COLLIDER:
            // Colliders are in the sensor group and mask that same group out. Bullet needs both
            // sides to accept a pair, so two colliders never pair with each other, while a
            // collider and an ordinary body can.
            _btPhyiscsWorld->addCollisionObject(
                static_cast<Physics3DCollider*>(object)->getGhostObject(), btBroadphaseProxy::SensorTrigger,
                btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::SensorTrigger);
            _needGhostPairCallbackChecking = true;
            break;
        default:
            return false;
    }
    // Reached only when Bullet has taken the object; an unknown type returns above with nothing
    // retained.
    object->retain();
    object->_physicsWorld = this;
    _objects.push_back(object);
    _collisionCheckingFlag = true;
    return true;
}

void Physics3DWorld::removePhysics3DObject(Physics3DObject* object) {
    auto it = std::find(_objects.begin(), _objects.end(), object);
    // A null or unlisted object is ignored, so removing one twice does no harm.
    if (!object || it == _objects.end()) return;
    _objects.erase(it);
    if (object->getObjType() == Physics3DObject::PhysicsObjType::RIGID_BODY) {
        _btPhyiscsWorld->removeRigidBody(static_cast<Physics3DRigidBody*>(object)->getRigidBody());
    } else {
        _btPhyiscsWorld->removeCollisionObject(static_cast<Physics3DCollider*>(object)->getGhostObject());
        _needGhostPairCallbackChecking = true;
    }
    object->_physicsWorld = nullptr;
    _collisionCheckingFlag = true;
    // This must come last, as it may destroy the object.
    object->release();
}

bool Physics3DWorld::addPhysics3DComponent(Physics3DComponent* component) {
    // A component may be listed only once, or it would be synced twice in a step and retained
    // twice.
    if (!component || std::find(_physicsComponents.begin(), _physicsComponents.end(), component) !=
                          _physicsComponents.end()) {
        return false;
    }
    Physics3DObject* object = component->getPhysics3DObject();
    // An object not yet in this world is added along with its component. If it belongs to another
    // world the add fails, and the component is refused before it is retained. A component without
    // an object is accepted and syncs nothing.
    if (object && object->getPhysicsWorld() != this && !addPhysics3DObject(object)) return false;
    component->retain();
    _physicsComponents.push_back(component);
    return true;
}

void Physics3DWorld::removePhysics3DComponent(Physics3DComponent* component) {
    auto it = std::find(_physicsComponents.begin(), _physicsComponents.end(), component);
    if (!component || it == _physicsComponents.end()) return;
    // Only the component leaves; its object stays in the world until removePhysics3DObject is
    // called for it or the world is destroyed.
    _physicsComponents.erase(it);
    component->release();
}

void Physics3DWorld::setDebugDrawEnable(bool enable) {
    if (!_btPhyiscsWorld) return;
    // The drawer is made the first time drawing is enabled and kept when it is disabled, so its
    // buffers can be reused. If the allocation fails, Bullet gets null and drawing counts as
    // disabled.
    if (enable && !_debugDrawer) _debugDrawer = new (std::nothrow) Physics3DDebugDrawer();
    _btPhyiscsWorld->setDebugDrawer(enable ? _debugDrawer : nullptr);
}

bool Physics3DWorld::isDebugDrawEnabled() const {
    return _btPhyiscsWorld && _btPhyiscsWorld->getDebugDrawer();
}

void Physics3DWorld::debugDraw(Renderer* renderer) {
    if (!_debugDrawer) return;
    // Last frame's lines are dropped first, since debugDrawWorld appends new ones through
    // drawLine. While drawing is disabled Bullet has no drawer to call, so the batch stays empty.
    _debugDrawer->clear();
    _btPhyiscsWorld->debugDrawWorld();
    _debugDrawer->draw(renderer);
}

void Physics3DWorld::stepSimulate(float dt) {
    if (!_btPhyiscsWorld) return;
    // The order matters: the ghost callback must be in place before Bullet updates its pairs, and
    // contacts are reported last, when nodes already have their new transforms. As callbacks run
    // after both component loops, they can add or remove components without disturbing those
    // loops.
    setGhostPairCallback();
    for (Physics3DComponent* component : _physicsComponents) component->preSimulate();
    _btPhyiscsWorld->stepSimulation(dt, kMaxSubSteps, kFixedTimeStep);
    for (Physics3DComponent* component : _physicsComponents) component->postSimulate();
    if (needCollisionChecking()) collisionChecking();
}

void Physics3DWorld::setGhostPairCallback() {
    if (!_needGhostPairCallbackChecking) return;
    // The callback makes Bullet keep each ghost object's own list of overlapping pairs, so it is
    // installed only while some collider exists. Removing one of two colliders leaves it in place;
    // removing the last one uninstalls it at the next step.
    const bool hasCollider = std::any_of(_objects.begin(), _objects.end(), [](const Physics3DObject* object) {
        return object->getObjType() == Physics3DObject::PhysicsObjType::COLLIDER;
    });
    _btPhyiscsWorld->getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(
        hasCollider ? _btGhostCallback : nullptr);
    _needGhostPairCallbackChecking = false;
}

bool Physics3DWorld::needCollisionChecking() {
    // The flag is raised when objects are added or removed. Between such changes the cached answer
    // is returned, and a world without callbacks skips the walk over the manifolds.
    if (_collisionCheckingFlag) {
        _needCollisionChecking =
            std::any_of(_objects.begin(), _objects.end(),
                        [](const Physics3DObject* object) { return object->needCollisionCallback(); });
        _collisionCheckingFlag = false;
    }
    return _needCollisionChecking;
}

void Physics3DWorld::collisionChecking() {
    // A callback may remove objects, and Bullet their manifolds with them: the count is read every time.
    for (int i = 0; i < _dispatcher->getNumManifolds(); ++i) {
        const btPersistentManifold* manifold = _dispatcher->getManifoldByIndexInternal(i);
        const int contacts = manifold->getNumContacts();
        // A manifold can exist for a pair whose bounds overlap while the shapes do not touch; it
        // has no contacts.
        if (contacts <= 0) continue;
        Physics3DObject* objA = getPhysicsObject(manifold->getBody0());
        Physics3DObject* objB = getPhysicsObject(manifold->getBody1());
        // One listening side is enough. Skipping the rest here avoids copying contact points that
        // nobody would receive.
        if (!(objA && objA->needCollisionCallback()) && !(objB && objB->needCollisionCallback())) continue;

        // The record is a member that is filled anew for each manifold, so its list can reuse its
        // memory. A callback that needs the data later must copy it.
        _collisionInfo.objA = objA;
        _collisionInfo.objB = objB;
        _collisionInfo.collisionPointList.clear();
        // All points are copied before any callback runs, because a callback that removes an
        // object can make Bullet free this manifold.
        for (int j = 0; j < contacts; ++j) {
            const btManifoldPoint& point = manifold->getContactPoint(j);
            _collisionInfo.collisionPointList.push_back(
                {convertBulletVector3ToVec3(point.m_localPointA),
                 convertBulletVector3ToVec3(point.getPositionWorldOnA()),
                 convertBulletVector3ToVec3(point.m_localPointB),
                 convertBulletVector3ToVec3(point.getPositionWorldOnB()),
                 convertBulletVector3ToVec3(point.m_normalWorldOnB)});
        }
        // Both calls get the same record; its objects stay alive through both, whatever a callback removes.
        // Either may be a body added to Bullet directly, which no object stands for.
        if (objA) objA->retain();
        if (objB) objB->retain();
        if (objA && objA->needCollisionCallback()) objA->getCollisionCallback()(_collisionInfo);
        // B is asked again after A's callback, which may have set or cleared it.
        if (objB && objB->needCollisionCallback()) objB->getCollisionCallback()(_collisionInfo);
        if (objA) objA->release();
        if (objB) objB->release();
    }
}

// Finds the wrapper by comparing Bullet pointers, one object at a time, so each lookup takes time
// in proportion to the number of objects. The type is checked before each cast.
Physics3DObject* Physics3DWorld::getPhysicsObject(const btCollisionObject* collisionObject) const {
    for (Physics3DObject* object : _objects) {
        switch (object->getObjType()) {
            case Physics3DObject::PhysicsObjType::RIGID_BODY:
                if (static_cast<Physics3DRigidBody*>(object)->getRigidBody() == collisionObject)
                    return object;
                break;
            case Physics3DObject::PhysicsObjType::COLLIDER:
                if (static_cast<Physics3DCollider*>(object)->getGhostObject() == collisionObject)
                    return object;
                break;
            default:
                break;
        }
    }
    // Reached for a Bullet object that was never added through this class; the caller accepts null
    // for either side.
    return nullptr;
}

}  // namespace fern
