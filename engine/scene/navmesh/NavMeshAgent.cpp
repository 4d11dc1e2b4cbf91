/*
 * Keeps a node and a Detour crowd agent in step. move and the setters record what is wanted;
 * preUpdate passes it to the crowd before the simulation, and postUpdate brings the agent's
 * position, state and heading back to the node. The sync flag decides which directions are active.
 * _crowd, _navMeshQuery and _agentID are set together by addTo and cleared together by
 * removeFromCrowd, so outside a crowd the sync steps do nothing.
 */
#include "scene/navmesh/NavMeshAgent.h"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "scene/Node.h"

namespace fern {

namespace {

// A velocity below this in every component does not turn the node.
constexpr float kOrientationSpeed = 0.3f;

// The rotation that turns unit vector `from` onto unit vector `to`. Opposite vectors have no cross
// product to turn about, so the half turn goes about an axis perpendicular to `from`.
Quaternion rotationBetween(const Vec3& from, const Vec3& to) {
    // Rounding can push the dot product of unit vectors just past 1, where acos gives NaN.
    const float cosAngle = std::clamp(Vec3::dot(from, to), -1.0f, 1.0f);
    Vec3 axis;
    Vec3::cross(from, to, &axis);
    if (Vec3::dot(axis, axis) < 1e-12f) {
        if (cosAngle > 0) return Quaternion(0, 0, 0, 1);
        // The helper axis must not be parallel to `from`. For from (0, 0, 1) and to (0, 0, -1) the
        // product is (0, 1, 0), a half turn about y.
        Vec3::cross(from, std::abs(from.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0), &axis);
    }
    return Quaternion(axis, std::acos(cosAngle));
}

// The crowd's form of the parameters, without user data.
dtCrowdAgentParams crowdParams(const NavMeshAgentParam& param) {
    dtCrowdAgentParams params = {};
    params.radius = param.radius;
    params.height = param.height;
    params.maxAcceleration = param.maxAcceleration;
    params.maxSpeed = param.maxSpeed;
    params.collisionQueryRange = param.collisionQueryRange;
    params.pathOptimizationRange = param.pathOptimizationRange;
    params.separationWeight = param.separationWeight;
    params.updateFlags = param.updateFlags;
    params.obstacleAvoidanceType = param.obstacleAvoidanceType;
    params.queryFilterType = param.queryFilterType;
    params.userData = nullptr;
    return params;
}

}  // namespace

NavMeshAgent* NavMeshAgent::create(const NavMeshAgentParam& param) {
    return createWith(new (std::nothrow) NavMeshAgent(), [&](NavMeshAgent* agent) {
        agent->_param = param;
        agent->setName(getNavMeshAgentComponentName());
        return true;
    });
}

bool NavMeshAgent::addTo(dtCrowd* crowd, dtNavMeshQuery* query) {
    Vec3 position;
    if (_owner) {
        const Mat4 world = _owner->getNodeToWorldTransform();
        position = Vec3(world.m[12], world.m[13], world.m[14]);
    }
    const dtCrowdAgentParams params = crowdParams(_param);
    const int id = crowd->addAgent(&position.x, &params);
    if (id < 0) return false;
    _agentID = id;
    _crowd = crowd;
    _navMeshQuery = query;
    // Detour marks the agent invalid when it finds no polygon near the position, so the state is
    // read back and not assumed.
    _state = crowd->getAgent(id)->state;
    _needUpdateAgent = false;
    return true;
}

void NavMeshAgent::removeFromCrowd() {
    // The test lets this run for an agent that never joined or has already left.
    if (_crowd && _agentID >= 0) _crowd->removeAgent(_agentID);
    _crowd = nullptr;
    _navMeshQuery = nullptr;
    _agentID = -1;
    _state = DT_CROWDAGENT_STATE_INVALID;
}

void NavMeshAgent::move(const Vec3& destination, const MoveCallback& callback) {
    _destination = destination;
    _moveCallback = callback;
    _needMove = true;
}

void NavMeshAgent::setRadius(float radius) {
    _param.radius = radius;
    // syncToAgent consumes the flag, so the new value waits while NODE_TO_AGENT is off.
    _needUpdateAgent = true;
}

void NavMeshAgent::setHeight(float height) {
    _param.height = height;
    _needUpdateAgent = true;
}

void NavMeshAgent::setMaxSpeed(float maxSpeed) {
    _param.maxSpeed = maxSpeed;
    _needUpdateAgent = true;
}

void NavMeshAgent::preUpdate(float delta) {
    if (_state != DT_CROWDAGENT_STATE_INVALID) {
        _totalTimeAfterMove += delta;
        if (_moveCallback) _moveCallback(this, _totalTimeAfterMove);
    }

    if (_syncFlag & NODE_TO_AGENT) syncToAgent();

    // During an off-mesh crossing the request stays pending and is tried again next frame.
    if (_needMove && _crowd && _navMeshQuery && _state != DT_CROWDAGENT_STATE_OFFMESH) {
        _state = DT_CROWDAGENT_STATE_WALKING;
        _totalTimeAfterMove = 0;
        // Stays 0 when no polygon lies near the destination; requestMoveTarget refuses that, and
        // the request is used up all the same.
        dtPolyRef polyRef = 0;
        float nearest[3] = {};
        _navMeshQuery->findNearestPoly(&_destination.x, _crowd->getQueryExtents(), _crowd->getFilter(0),
                                       &polyRef, nearest);
        _crowd->requestMoveTarget(_agentID, polyRef, nearest);
        _needMove = false;
    }
}

void NavMeshAgent::postUpdate(float delta) {
    if (_syncFlag & AGENT_TO_NODE) syncToNode();
}

void NavMeshAgent::syncToAgent() {
    if (!_crowd || !_owner) return;
    dtCrowdAgent* agent = _crowd->getEditableAgent(_agentID);
    if (!agent) return;
    const Mat4 world = _owner->getNodeToWorldTransform();
    // This places the agent at the node without steering, so a node moved by other code takes its
    // agent along.
    agent->npos[0] = world.m[12];
    agent->npos[1] = world.m[13];
    agent->npos[2] = world.m[14];

    if (_needUpdateAgent) {
        const dtCrowdAgentParams params = crowdParams(_param);
        _crowd->updateAgentParameters(_agentID, &params);
        agent->state = _state;
        _needUpdateAgent = false;
    }
}

void NavMeshAgent::syncToNode() {
    if (!_crowd || !_owner) return;
    const dtCrowdAgent* agent = _crowd->getAgent(_agentID);
    if (!agent) return;
    Mat4 worldToParent;
    if (Node* parent = _owner->getParent()) worldToParent = parent->getWorldToNodeTransform();

    Vec3 position;
    // The crowd works in world space, the node in its parent's. Under an unrotated, unscaled
    // parent at (10, 0, 0), an agent at (12, 0, 5) puts the node at (2, 0, 5).
    worldToParent.transformVector(agent->npos[0], agent->npos[1], agent->npos[2], 1, &position);
    _owner->setPosition3D(position);
    _state = agent->state;

    // Each component is tested alone: (0.25, 0, 0.25) has a speed of 0.35 yet keeps the old
    // rotation. The threshold also keeps a near-zero velocity from being normalised.
    if (_needAutoOrientation &&
        (std::abs(agent->vel[0]) > kOrientationSpeed || std::abs(agent->vel[1]) > kOrientationSpeed ||
         std::abs(agent->vel[2]) > kOrientationSpeed)) {
        Vec3 axes = _rotRefAxes;
        axes.normalize();
        Vec3 direction;
        worldToParent.transformVector(Vec3(agent->vel[0], agent->vel[1], agent->vel[2]), &direction);
        direction.normalize();
        // Measured from fixed reference axes, so it replaces the node's rotation and nothing
        // accumulates.
        _owner->setRotationQuat(rotationBetween(axes, direction));
    }
}

}  // namespace fern
