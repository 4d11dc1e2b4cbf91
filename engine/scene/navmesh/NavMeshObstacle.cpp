/*
 * Carries position and size between a scene node and one cylinder in a Detour tile cache. addTo
 * registers the cylinder and stores the reference by which the sync methods find it again;
 * removeFrom clears that reference and the cache pointer. In between, preUpdate pushes the node's
 * state to the cache and postUpdate pulls it back, each only when its bit is set in the sync flag.
 */
#include "scene/navmesh/NavMeshObstacle.h"

#include <DetourStatus.h>
#include <DetourTileCache.h>

#include <new>

#include "math/Mat4.h"
#include "scene/Node.h"

namespace fern {

namespace {

// Elements 12 to 14 of the column-major matrix hold the translation. A null node yields a default
// Vec3.
Vec3 worldPosition(const Node* node) {
    if (!node) return Vec3();
    const Mat4 world = node->getNodeToWorldTransform();
    return Vec3(world.m[12], world.m[13], world.m[14]);
}

}  // namespace

NavMeshObstacle* NavMeshObstacle::create(float radius, float height) {
    return createWith(new (std::nothrow) NavMeshObstacle(), [&](NavMeshObstacle* obstacle) {
        obstacle->_radius = radius;
        obstacle->_height = height;
        obstacle->setName(getNavMeshObstacleComponentName());
        return true;
    });
}

bool NavMeshObstacle::addTo(dtTileCache* tileCache) {
    const Vec3 position = worldPosition(_owner);
    dtObstacleRef ref = 0;
    // Passing &position.x relies on x, y and z lying next to each other like a float[3]. The
    // members change only on success.
    if (dtStatusFailed(tileCache->addObstacle(&position.x, _radius, _height, &ref))) return false;
    _obstacleID = ref;
    _tileCache = tileCache;
    return true;
}

void NavMeshObstacle::removeFrom(dtTileCache* tileCache) {
    if (_tileCache == tileCache && _obstacleID) tileCache->removeObstacle(_obstacleID);
    _obstacleID = 0;
    _tileCache = nullptr;
}

void NavMeshObstacle::preUpdate(float delta) {
    if (_syncFlag & NODE_TO_OBSTACLE) syncToObstacle();
}

void NavMeshObstacle::postUpdate(float delta) {
    if (_syncFlag & OBSTACLE_TO_NODE) syncToNode();
}

void NavMeshObstacle::syncToObstacle() {
    if (!_tileCache || !_owner) return;
    const dtTileCacheObstacle* obstacle = _tileCache->getObstacleByRef(_obstacleID);
    if (!obstacle) return;
    const Vec3 position = worldPosition(_owner);
    const dtObstacleCylinder& cylinder = obstacle->cylinder;
    // An unchanged obstacle is left alone, because adding it again makes the cache rebuild the
    // tiles it touches and hands out a new reference.
    if (position.x != cylinder.pos[0] || position.y != cylinder.pos[1] || position.z != cylinder.pos[2] ||
        _radius != cylinder.radius || _height != cylinder.height) {
        _tileCache->removeObstacle(_obstacleID);
        dtObstacleRef ref = 0;
        _tileCache->addObstacle(&position.x, _radius, _height, &ref);
        _obstacleID = ref;
    }
}

void NavMeshObstacle::syncToNode() {
    if (!_tileCache || !_owner) return;
    const dtTileCacheObstacle* obstacle = _tileCache->getObstacleByRef(_obstacleID);
    if (!obstacle) return;
    const dtObstacleCylinder& cylinder = obstacle->cylinder;
    Vec3 position(cylinder.pos[0], cylinder.pos[1], cylinder.pos[2]);
    // A node's position is relative to its parent, so the world position goes through the parent's
    // inverse, with w = 1 to let the translation count. For an unrotated, unscaled parent at x =
    // 10 and a cylinder at x = 12, the node gets x = 2.
    if (Node* parent = _owner->getParent()) {
        parent->getWorldToNodeTransform().transformVector(cylinder.pos[0], cylinder.pos[1], cylinder.pos[2],
                                                          1, &position);
    }
    _owner->setPosition3D(position);
    _radius = cylinder.radius;
    _height = cylinder.height;
}

}  // namespace fern
