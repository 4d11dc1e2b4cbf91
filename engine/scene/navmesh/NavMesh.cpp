/*
 * Steps a Detour crowd and tile cache and turns their state into debug geometry. The lists retain
 * the agents and obstacles, while each component does its own joining and leaving. A step has
 * three stages: the components hand over their input, Detour simulates, the components fetch the
 * results. Debug drawing walks the same lists and refills _debugDraw from scratch. The crowd and
 * the query both work on _navMesh, so it is freed last.
 */
#include "scene/navmesh/NavMesh.h"

#include <DetourCrowd.h>
#include <DetourDebugDraw.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourStatus.h>
#include <DetourTileCache.h>

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "scene/navmesh/NavMeshAgent.h"
#include "scene/navmesh/NavMeshObstacle.h"

namespace fern {

namespace {

// The colour of an agent by the state of its move request.
unsigned int agentColor(unsigned char targetState, int alpha) {
    switch (targetState) {
        case DT_CROWDAGENT_TARGET_FAILED:
            return duRGBA(255, 32, 16, alpha);
        case DT_CROWDAGENT_TARGET_REQUESTING:
        case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
            return duRGBA(208, 192, 224, alpha);
        case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
            return duRGBA(173, 109, 237, alpha);
        case DT_CROWDAGENT_TARGET_VELOCITY:
            return duRGBA(141, 237, 109, alpha);
        default:
            return duRGBA(220, 220, 220, alpha);
    }
}

unsigned int obstacleColor(unsigned char state) {
    switch (state) {
        case DT_OBSTACLE_PROCESSING:
            return duRGBA(255, 255, 0, 128);
        case DT_OBSTACLE_PROCESSED:
            return duRGBA(255, 192, 0, 192);
        case DT_OBSTACLE_REMOVING:
            return duRGBA(220, 0, 0, 128);
        default:
            return duRGBA(0, 0, 0, 0);
    }
}

}  // namespace

NavMesh::NavMesh() = default;

NavMesh* NavMesh::create(dtNavMesh* navMesh, dtTileCache* tileCache) {
    if (!navMesh) return nullptr;
    // Ownership has passed over by now, so a failed allocation must free both objects here; no
    // destructor will run for them.
    auto* made = new (std::nothrow) NavMesh();
    if (!made) {
        dtFreeNavMesh(navMesh);
        dtFreeTileCache(tileCache);
        return nullptr;
    }
    return createWith(made, [&](NavMesh* mesh) {
        // Stored before anything can fail, so the destructor finds whatever was obtained when the
        // setup returns false.
        mesh->_navMesh = navMesh;
        mesh->_tileCache = tileCache;
        mesh->_navMeshQuery = dtAllocNavMeshQuery();
        mesh->_crowd = dtAllocCrowd();
        if (!mesh->_navMeshQuery || dtStatusFailed(mesh->_navMeshQuery->init(navMesh, MAX_SEARCH_NODES)) ||
            !mesh->_crowd || !mesh->_crowd->init(MAX_AGENTS, MAX_AGENT_RADIUS, navMesh)) {
            log("NavMesh: cannot make the path query or the crowd");
            return false;
        }
        return true;
    });
}

NavMesh::~NavMesh() {
    // Leaving calls into the crowd and the tile cache, so it has to happen before they are freed.
    for (NavMeshAgent* agent : _agentList) {
        if (!agent) continue;
        agent->removeFromCrowd();
        agent->release();
    }
    for (NavMeshObstacle* obstacle : _obstacleList) {
        if (!obstacle) continue;
        obstacle->removeFrom(_tileCache);
        obstacle->release();
    }
    // Null is accepted here, which covers a missing tile cache and a setup that stopped halfway.
    dtFreeCrowd(_crowd);
    dtFreeNavMeshQuery(_navMeshQuery);
    dtFreeTileCache(_tileCache);
    dtFreeNavMesh(_navMesh);
}

bool NavMesh::addNavMeshAgent(NavMeshAgent* agent) {
    // A second addTo would overwrite the agent's id and leave its first crowd slot occupied, hence
    // the duplicate test. Retaining waits until the crowd has accepted the agent, so a refusal has
    // nothing to undo.
    if (!agent || std::find(_agentList.begin(), _agentList.end(), agent) != _agentList.end()) return false;
    if (!agent->addTo(_crowd, _navMeshQuery)) {
        log("NavMesh: the crowd has no room for another agent");
        return false;
    }
    agent->retain();
    _agentList.push_back(agent);
    return true;
}

void NavMesh::removeNavMeshAgent(NavMeshAgent* agent) {
    auto it = std::find(_agentList.begin(), _agentList.end(), agent);
    // The list may hold null entries, which the search would match, so null is tested separately.
    if (!agent || it == _agentList.end()) return;
    _agentList.erase(it);
    agent->removeFromCrowd();
    agent->release();
}

bool NavMesh::addNavMeshObstacle(NavMeshObstacle* obstacle) {
    // Without a tile cache the mesh cannot be carved, so any obstacle is refused.
    if (!obstacle || !_tileCache ||
        std::find(_obstacleList.begin(), _obstacleList.end(), obstacle) != _obstacleList.end()) {
        return false;
    }
    if (!obstacle->addTo(_tileCache)) {
        log("NavMesh: the tile cache has no room for another obstacle");
        return false;
    }
    obstacle->retain();
    _obstacleList.push_back(obstacle);
    return true;
}

void NavMesh::removeNavMeshObstacle(NavMeshObstacle* obstacle) {
    auto it = std::find(_obstacleList.begin(), _obstacleList.end(), obstacle);
    if (!obstacle || it == _obstacleList.end()) return;
    _obstacleList.erase(it);
    obstacle->removeFrom(_tileCache);
    // Last, because it may destroy the obstacle.
    obstacle->release();
}

void NavMesh::update(float delta) {
    for (NavMeshAgent* agent : _agentList) {
        if (agent) agent->preUpdate(delta);
    }
    for (NavMeshObstacle* obstacle : _obstacleList) {
        if (obstacle) obstacle->preUpdate(delta);
    }
    // Agents move over the mesh as the previous tile cache update left it; tiles rebuilt below
    // count from the next step.
    if (_crowd) _crowd->update(delta, nullptr);
    // One call rebuilds at most one tile, so an obstacle touching four tiles needs at least four
    // updates.
    if (_tileCache) _tileCache->update(delta, _navMesh);
    for (NavMeshAgent* agent : _agentList) {
        if (agent) agent->postUpdate(delta);
    }
    for (NavMeshObstacle* obstacle : _obstacleList) {
        if (obstacle) obstacle->postUpdate(delta);
    }
}

void NavMesh::debugDraw(Renderer* renderer) {
    if (!_isDebugDrawEnabled) return;
    // Starts from empty lists each time. They are not cleared after draw, which just queues a
    // command that reads them later.
    _debugDraw.clear();
    drawDebugGeometry();
    _debugDraw.draw(renderer);
}

void NavMesh::drawDebugGeometry() {
    // The mask applies to primitives begun after it is set, so the obstacles come first to keep
    // writing depth, and the last call restores it for the next frame.
    drawObstacles();
    _debugDraw.depthMask(false);
    duDebugDrawNavMeshWithClosedList(&_debugDraw, *_navMesh, *_navMeshQuery,
                                     DU_DRAWNAVMESH_OFFMESHCONS | DU_DRAWNAVMESH_CLOSEDLIST);
    drawAgents();
    drawOffMeshConnections();
    _debugDraw.depthMask(true);
}

void NavMesh::drawObstacles() {
    if (!_tileCache) return;
    for (NavMeshObstacle* component : _obstacleList) {
        if (!component) continue;
        const dtTileCacheObstacle* obstacle = _tileCache->getObstacleByRef(component->getObstacleID());
        if (!obstacle || obstacle->state == DT_OBSTACLE_EMPTY) continue;
        float bmin[3], bmax[3];
        _tileCache->getObstacleBounds(obstacle, bmin, bmax);
        const unsigned int color = obstacleColor(obstacle->state);
        duDebugDrawCylinder(&_debugDraw, bmin[0], bmin[1], bmin[2], bmax[0], bmax[1], bmax[2], color);
        duDebugDrawCylinderWire(&_debugDraw, bmin[0], bmin[1], bmin[2], bmax[0], bmax[1], bmax[2],
                                duDarkenCol(color), 2.0f);
    }
}

void NavMesh::drawAgents() {
    // Two passes, so that the head rings and arrows are appended, and so drawn, after the bodies
    // of all agents.
    for (NavMeshAgent* component : _agentList) {
        if (!component) continue;
        const dtCrowdAgent* agent = _crowd->getAgent(component->getId());
        if (!agent) continue;
        const float radius = component->getRadius();
        const float height = component->getHeight();
        const float* pos = agent->npos;
        duDebugDrawCircle(&_debugDraw, pos[0], pos[1], pos[2], radius, duRGBA(0, 0, 0, 32), 2.0f);
        // Given as a bounding box whose bottom is lifted by a tenth of the radius: radius 0.6 at
        // height 0 starts the cylinder at 0.06.
        duDebugDrawCylinder(&_debugDraw, pos[0] - radius, pos[1] + radius * 0.1f, pos[2] - radius,
                            pos[0] + radius, pos[1] + height, pos[2] + radius,
                            agentColor(agent->targetState, 128));
    }

    for (NavMeshAgent* component : _agentList) {
        if (!component) continue;
        const dtCrowdAgent* agent = _crowd->getAgent(component->getId());
        if (!agent) continue;
        const float radius = agent->params.radius;
        const float height = agent->params.height;
        const float* pos = agent->npos;
        const float* vel = agent->vel;
        duDebugDrawCircle(&_debugDraw, pos[0], pos[1] + height, pos[2], radius,
                          agentColor(agent->targetState, 192), 2.0f);
        // The arrow spans the distance covered in one second: velocity (3, 0, 0) ends three units
        // along x from the ring's centre.
        duDebugDrawArrow(&_debugDraw, pos[0], pos[1] + height, pos[2], pos[0] + vel[0],
                         pos[1] + height + vel[1], pos[2] + vel[2], 0.0f, 0.4f, duRGBA(0, 0, 0, 160), 2.0f);
    }
}

void NavMesh::drawOffMeshConnections() {
    const unsigned int baseColor = duRGBA(0, 0, 0, 64);
    // getGeomData hands out a writable reference, so the count is held within the arrays before it
    // bounds the loop.
    const int count = std::clamp<int>(_geomData.offMeshConCount, 0, MAX_OFFMESH_CONNECTIONS);
    // One line primitive holds all connections; duAppendCircle and duAppendArc add vertex pairs
    // without opening a primitive of their own.
    _debugDraw.begin(DU_DRAW_LINES, 2.0f);
    for (int i = 0; i < count; ++i) {
        // Six floats per connection: number 2 has its start point at index 12 and its end point at
        // 15.
        const float* v = &_geomData.offMeshConVerts[i * 6];
        const float radius = _geomData.offMeshConRads[i];
        _debugDraw.vertex(v[0], v[1], v[2], baseColor);
        _debugDraw.vertex(v[0], v[1] + 0.2f, v[2], baseColor);
        _debugDraw.vertex(v[3], v[4], v[5], baseColor);
        _debugDraw.vertex(v[3], v[4] + 0.2f, v[5], baseColor);
        duAppendCircle(&_debugDraw, v[0], v[1] + 0.1f, v[2], radius, baseColor);
        duAppendCircle(&_debugDraw, v[3], v[4] + 0.1f, v[5], radius, baseColor);
        // The two sizes are the arrowheads at the start and the end of the arc. The end has one in
        // both cases, the start just for a two-way connection.
        duAppendArc(&_debugDraw, v[0], v[1], v[2], v[3], v[4], v[5], 0.25f,
                    (_geomData.offMeshConDirs[i] & 1) ? 0.6f : 0.0f, 0.6f, duRGBA(192, 0, 128, 192));
    }
    _debugDraw.end();
}

}  // namespace fern
