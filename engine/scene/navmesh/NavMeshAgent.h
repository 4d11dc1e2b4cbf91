#pragma once

#include <cstdint>
#include <functional>

#include "base/Component.h"
#include "math/Vec3.h"

class dtCrowd;
class dtNavMeshQuery;

namespace fern {

// What a crowd agent is made with.
struct NavMeshAgentParam {
    float radius = 0.6f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    float collisionQueryRange = 12 * 0.6f;
    float pathOptimizationRange = 30 * 0.6f;
    float separationWeight = 2.0f;
    uint8_t updateFlags = 0x1B;  // anticipate turns, obstacle avoidance, visibility and topology optimisation
    uint8_t obstacleAvoidanceType = 3;
    uint8_t queryFilterType = 0;
};

// A component that lets a crowd agent of a navigation mesh move its node, or follow it.
class NavMeshAgent : public Component {
public:
    enum NavMeshAgentSyncFlag {
        NONE = 0,
        NODE_TO_AGENT = 1,
        AGENT_TO_NODE = 2,
        NODE_AND_NODE = NODE_TO_AGENT | AGENT_TO_NODE,
    };
    // Called every frame while the agent is on the mesh, with the seconds since its last move request.
    using MoveCallback = std::function<void(NavMeshAgent* agent, float totalTimeAfterMove)>;

    static const char* getNavMeshAgentComponentName() { return "___NavMeshAgentComponent___"; }

    // Autoreleased; null when allocation fails.
    static NavMeshAgent* create(const NavMeshAgentParam& param);

    void preUpdate(float delta);
    void postUpdate(float delta);
    void syncToAgent();
    void syncToNode();

    // Asks the crowd to walk to `destination` (world space) on the next update.
    void move(const Vec3& destination, const MoveCallback& callback = nullptr);
    const Vec3& getDestination() const { return _destination; }

    void setSyncFlag(NavMeshAgentSyncFlag flag) { _syncFlag = flag; }
    NavMeshAgentSyncFlag getSyncFlag() const { return _syncFlag; }
    // The node turns its `axes` toward the direction of travel.
    void setAutoOrientation(bool isAuto) { _needAutoOrientation = isAuto; }
    void setOrientationRefAxes(const Vec3& axes) { _rotRefAxes = axes; }

    // The parameters take effect in the crowd on the next update.
    void setRadius(float radius);
    float getRadius() const { return _param.radius; }
    void setHeight(float height);
    float getHeight() const { return _param.height; }
    void setMaxSpeed(float maxSpeed);
    float getMaxSpeed() const { return _param.maxSpeed; }

    // The crowd agent's state: 0 invalid, 1 walking, 2 off-mesh.
    uint8_t getState() const { return _state; }
    int getId() const { return _agentID; }
    float getTotalTimeAfterMove() const { return _totalTimeAfterMove; }

private:
    friend class NavMesh;

    NavMeshAgent() = default;
    // Joins `crowd` at the owner's world position; false when the crowd is full.
    bool addTo(dtCrowd* crowd, dtNavMeshQuery* query);
    void removeFromCrowd();

    MoveCallback _moveCallback;
    NavMeshAgentParam _param;
    NavMeshAgentSyncFlag _syncFlag = NODE_AND_NODE;
    Vec3 _destination;
    Vec3 _rotRefAxes = Vec3(0, 0, 1);
    uint8_t _state = 0;
    bool _needAutoOrientation = false;
    int _agentID = -1;
    bool _needUpdateAgent = true;
    bool _needMove = false;
    float _totalTimeAfterMove = 0;
    dtCrowd* _crowd = nullptr;
    dtNavMeshQuery* _navMeshQuery = nullptr;
};

}  // namespace fern
