#pragma once

#include <cstdint>

#include "base/Component.h"

class dtTileCache;

namespace fern {

// A component that keeps a cylindrical obstacle of a navigation mesh's tile cache in step with its node.
class NavMeshObstacle : public Component {
public:
    enum NavMeshObstacleSyncFlag {
        NONE = 0,
        NODE_TO_OBSTACLE = 1,
        OBSTACLE_TO_NODE = 2,
        NODE_AND_NODE = NODE_TO_OBSTACLE | OBSTACLE_TO_NODE,
    };

    static const char* getNavMeshObstacleComponentName() { return "___NavMeshObstacleComponent___"; }

    // Autoreleased; null when allocation fails.
    static NavMeshObstacle* create(float radius, float height);

    void preUpdate(float delta);
    void postUpdate(float delta);
    // Moves the obstacle to the node's world position (or gives it new measures) by removing it and adding it
    // again, which is how the tile cache changes an obstacle.
    void syncToObstacle();
    void syncToNode();

    void setRadius(float radius) { _radius = radius; }
    float getRadius() const { return _radius; }
    void setHeight(float height) { _height = height; }
    float getHeight() const { return _height; }
    void setSyncFlag(NavMeshObstacleSyncFlag flag) { _syncFlag = flag; }
    NavMeshObstacleSyncFlag getSyncFlag() const { return _syncFlag; }
    // The tile cache's reference of the obstacle; 0 while it has none.
    uint32_t getObstacleID() const { return _obstacleID; }

private:
    friend class NavMesh;

    NavMeshObstacle() = default;
    // Adds the obstacle at the owner's world position; false when the tile cache has no room.
    bool addTo(dtTileCache* tileCache);
    void removeFrom(dtTileCache* tileCache);

    float _radius = 0;
    float _height = 0;
    NavMeshObstacleSyncFlag _syncFlag = NODE_TO_OBSTACLE;
    uint32_t _obstacleID = 0;
    dtTileCache* _tileCache = nullptr;
};

}  // namespace fern
