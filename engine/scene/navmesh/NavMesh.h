#pragma once

#include <cstdint>
#include <vector>

#include "base/Ref.h"
#include "scene/navmesh/NavMeshDebugDraw.h"

class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;
class dtTileCache;

namespace fern {

class NavMeshAgent;
class NavMeshObstacle;
class Renderer;

// A navigation mesh with its path query, a crowd that moves agents over it and, optionally, a tile cache
// that carves obstacles into it. A scene steps it once per frame and draws its debug geometry for one camera.
class NavMesh : public Ref {
public:
    static constexpr int MAX_AGENTS = 128;
    static constexpr float MAX_AGENT_RADIUS = 2.0f;
    static constexpr int MAX_SEARCH_NODES = 2048;
    static constexpr int MAX_OFFMESH_CONNECTIONS = 256;

    // The off-mesh connections, kept for drawing them.
    struct GeomData {
        float offMeshConVerts[MAX_OFFMESH_CONNECTIONS * 6];  // start and end point of each
        float offMeshConRads[MAX_OFFMESH_CONNECTIONS];
        uint8_t offMeshConDirs[MAX_OFFMESH_CONNECTIONS];  // bit 0: usable both ways
        uint8_t offMeshConAreas[MAX_OFFMESH_CONNECTIONS];
        uint16_t offMeshConFlags[MAX_OFFMESH_CONNECTIONS];
        uint32_t offMeshConId[MAX_OFFMESH_CONNECTIONS];
        int32_t offMeshConCount;
    };

    // Takes over `navMesh` and `tileCache` (which may be null; its allocator, compressor and mesh process
    // must outlive this object) and makes the query and the crowd. Autoreleased; null when the mesh is
    // missing or the query or crowd cannot be made.
    static NavMesh* create(dtNavMesh* navMesh, dtTileCache* tileCache = nullptr);

    void update(float delta);
    void debugDraw(Renderer* renderer);

    void setDebugDrawEnable(bool enable) { _isDebugDrawEnabled = enable; }
    bool isDebugDrawEnabled() const { return _isDebugDrawEnabled; }

    // Retained until removed; the agent joins the crowd at its node's world position. False when the crowd is
    // full or the agent is already here.
    bool addNavMeshAgent(NavMeshAgent* agent);
    void removeNavMeshAgent(NavMeshAgent* agent);
    // Retained until removed; false without a tile cache, when it is full or the obstacle is already here.
    bool addNavMeshObstacle(NavMeshObstacle* obstacle);
    void removeNavMeshObstacle(NavMeshObstacle* obstacle);

    GeomData& getGeomData() { return _geomData; }
    dtNavMesh* getNavMesh() const { return _navMesh; }
    dtNavMeshQuery* getNavMeshQuery() const { return _navMeshQuery; }
    dtCrowd* getCrowd() const { return _crowd; }
    dtTileCache* getTileCache() const { return _tileCache; }
    NavMeshDebugDraw& getDebugDraw() { return _debugDraw; }

protected:
    NavMesh();
    ~NavMesh() override;

    void drawDebugGeometry();
    void drawObstacles();
    void drawAgents();
    void drawOffMeshConnections();

    dtNavMesh* _navMesh = nullptr;
    dtNavMeshQuery* _navMeshQuery = nullptr;
    dtCrowd* _crowd = nullptr;
    dtTileCache* _tileCache = nullptr;
    GeomData _geomData = {};
    std::vector<NavMeshAgent*> _agentList;        // retained; entries may be null
    std::vector<NavMeshObstacle*> _obstacleList;  // retained; entries may be null
    NavMeshDebugDraw _debugDraw;
    bool _isDebugDrawEnabled = false;
};

}  // namespace fern
