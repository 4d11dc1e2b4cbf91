/*
 * Steps navigation meshes over a small plane and checks what passes between scene nodes, the
 * Detour crowd and the tile cache, and what the debug drawer records and sends to GL. Sync flags
 * decide whether a node's place goes to its agent or obstacle, comes back from it, or both. The
 * first fixture calls the mesh's update directly and needs no GL context; the second lets a scene
 * step and render the mesh. In both, an agent or obstacle must be a component of a placed node
 * before the mesh takes it. Autoreleased objects live until the fixture clears its pool.
 */
#include <gtest/gtest.h>

#include <DebugDraw.h>
#include <DetourCrowd.h>
#include <DetourTileCache.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "support/GLRecorder.h"
#include "support/NavMeshTestKit.h"
#include "support/RenderTestKit.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "math/Quaternion.h"
#include "renderer/Renderer.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "scene/navmesh/NavMesh.h"
#include "scene/navmesh/NavMeshAgent.h"
#include "scene/navmesh/NavMeshDebugDraw.h"
#include "scene/navmesh/NavMeshObstacle.h"

using fern::Mat4;
using fern::NavMesh;
using fern::NavMeshAgent;
using fern::NavMeshAgentParam;
using fern::NavMeshDebugDraw;
using fern::NavMeshObstacle;
using fern::Node;
using fern::Quaternion;
using fern::Scene;
using fern::Vec3;

namespace {

// Sixty of these steps make one second of simulated time.
constexpr float kFrame = 1.0f / 60;

float distance(const Vec3& a, const Vec3& b) {
    const Vec3 d = a - b;
    return std::sqrt(Vec3::dot(d, d));
}

// An autoreleased node.
Node* makeNode() {
    Node* node = new Node();
    node->autorelease();
    return node;
}

// A node at `position` under `parent`, carrying a fresh agent of `navMesh`.
NavMeshAgent* agentOn(NavMesh* navMesh, Node* parent, const Vec3& position) {
    // The node is placed and parented before the mesh takes the agent, so its world position is
    // already final when the crowd agent is set up.
    Node* node = makeNode();
    node->setPosition3D(position);
    parent->addChild(node);
    NavMeshAgent* agent = NavMeshAgent::create(NavMeshAgentParam());
    node->addComponent(agent);
    // A failed expectation only records the failure here: the fatal assertions of googletest
    // return without a value and cannot be used in a function that returns one.
    EXPECT_TRUE(navMesh->addNavMeshAgent(agent));
    return agent;
}

class NavMeshTest : public ::testing::Test {
protected:
    void TearDown() override { pool.clear(); }

    // A mesh over the 10 x 10 plane, without a tile cache.
    NavMesh* planeMesh() {
        // Null is reported but still returned, so callers assert on the result before using it.
        NavMesh* navMesh = NavMesh::create(fern_test::buildPlaneNavMesh());
        EXPECT_NE(navMesh, nullptr);
        return navMesh;
    }

    // Being a member, the pool exists before the test body runs and collects what the body
    // autoreleases; TearDown then releases it all at once.
    fern::AutoreleasePool pool{"navmesh test"};
};

// With syncing off, neither side may overwrite the other: the node is moved by hand, the crowd
// agent walks on its own, and both results are checked after the same updates.
TEST_F(NavMeshTest, WithoutSyncBitsAnAgentLeavesItsNodeAloneButItsCallbackRuns) {
    NavMesh* navMesh = planeMesh();
    ASSERT_NE(navMesh, nullptr);
    Node* parent = makeNode();
    NavMeshAgent* agent = agentOn(navMesh, parent, Vec3(2, 0, 2));
    agent->setSyncFlag(NavMeshAgent::NONE);
    int calls = 0;
    agent->move(Vec3(8, 0, 8), [&](NavMeshAgent*, float) { ++calls; });
    // Points into the crowd's own agent, so reading it again after the updates gives the new
    // position; the starting x has to be copied out first.
    const float* crowdPosition = navMesh->getCrowd()->getAgent(agent->getId())->npos;
    const float startX = crowdPosition[0];

    // Were the node's place passed on or written over, either this position or the agent's walk
    // would show it.
    agent->getOwner()->setPosition3D(Vec3(3, 0, 3));
    // Half a second of frames, with one callback for each update, hence the 30 calls expected.
    for (int i = 0; i < 30; ++i) navMesh->update(kFrame);

    EXPECT_EQ(agent->getOwner()->getPosition3D(), Vec3(3, 0, 3));
    EXPECT_EQ(calls, 30);
    EXPECT_GT(crowdPosition[0], startX + 0.2f) << "the crowd agent itself walks";
}

TEST_F(NavMeshTest, ChangedParametersReachTheCrowdOnTheNextUpdate) {
    NavMesh* navMesh = planeMesh();
    ASSERT_NE(navMesh, nullptr);
    Node* parent = makeNode();
    NavMeshAgent* agent = agentOn(navMesh, parent, Vec3(5, 0, 5));
    const dtCrowdAgent* crowdAgent = navMesh->getCrowd()->getAgent(agent->getId());
    agent->setRadius(0.4f);
    agent->setMaxSpeed(1.5f);
    // The setters change only the agent component; the crowd keeps the old radius until the next
    // update copies the parameters over.
    EXPECT_EQ(crowdAgent->params.radius, 0.6f);
    navMesh->update(kFrame);
    EXPECT_EQ(crowdAgent->params.radius, 0.4f);
    EXPECT_EQ(crowdAgent->params.maxSpeed, 1.5f);
    // The height was not set, so it must come through the copy unchanged.
    EXPECT_EQ(crowdAgent->params.height, 2.0f);
}

TEST_F(NavMeshTest, TheNodeTurnsItsReferenceAxesTowardTheVelocity) {
    NavMesh* navMesh = planeMesh();
    ASSERT_NE(navMesh, nullptr);
    Node* parent = makeNode();
    NavMeshAgent* agent = agentOn(navMesh, parent, Vec3(5, 0, 5));
    agent->setSyncFlag(NavMeshAgent::AGENT_TO_NODE);
    agent->setAutoOrientation(true);
    // The axis is given with length 2 on purpose: only its direction may count, so the facings
    // below are the same as for a unit vector.
    agent->setOrientationRefAxes(Vec3(0, 0, 2));
    Node* node = agent->getOwner();
    // The velocity is written straight into the crowd agent and synced by hand. A mesh update in
    // between would let the crowd compute a velocity of its own.
    dtCrowdAgent* crowdAgent = navMesh->getCrowd()->getEditableAgent(agent->getId());

    struct Case {
        Vec3 velocity;
        Vec3 facing;  // where the reference axes point afterwards
    };
    // A facing is the velocity's direction at unit length: (-0.5, 0, 0.5) has length 0.707, so
    // each part becomes 0.707 in size. The last velocity has a length of about 0.32 and leaves the
    // node as it was.
    const Case cases[] = {
        {Vec3(1, 0, 0), Vec3(1, 0, 0)},
        {Vec3(0, 0, 3), Vec3(0, 0, 1)},
        // Opposite to the axes: no cross product to turn about, still a half turn.
        {Vec3(0, 0, -1), Vec3(0, 0, -1)},
        {Vec3(-0.5f, 0, 0.5f), Vec3(-0.70710677f, 0, 0.70710677f)},
        // Too slow to turn the node.
        {Vec3(0.2f, 0, -0.25f), Vec3(0, 0, 1)},
    };
    for (const Case& c : cases) {
        // Back to no rotation, so that a case does not start from the turn of the one before, and
        // the slow case can be told by the unchanged facing.
        node->setRotationQuat(Quaternion(0, 0, 0, 1));
        crowdAgent->vel[0] = c.velocity.x;
        crowdAgent->vel[1] = c.velocity.y;
        crowdAgent->vel[2] = c.velocity.z;
        agent->syncToNode();
        Mat4 rotation;
        Mat4::createRotation(node->getRotationQuat(), &rotation);
        Vec3 facing;
        // Turning the unit z axis by the node's rotation shows where the reference axis ends up,
        // whichever quaternion was used to get there.
        rotation.transformVector(Vec3(0, 0, 1), &facing);
        EXPECT_NEAR(facing.x, c.facing.x, 1e-4f) << c.velocity.x << ", " << c.velocity.z;
        EXPECT_NEAR(facing.y, c.facing.y, 1e-4f) << c.velocity.x << ", " << c.velocity.z;
        EXPECT_NEAR(facing.z, c.facing.z, 1e-4f) << c.velocity.x << ", " << c.velocity.z;
    }
}

TEST_F(NavMeshTest, AnObstacleFollowsItsNodeByBeingAddedAgain) {
    fern_test::TiledPlane plane = fern_test::buildTiledPlaneNavMesh();
    ASSERT_NE(plane.tileCache, nullptr);
    NavMesh* navMesh = NavMesh::create(plane.navMesh, plane.tileCache);
    ASSERT_NE(navMesh, nullptr);
    dtTileCache* tileCache = navMesh->getTileCache();
    Node* parent = makeNode();
    // The parent's offset tells world space from parent space: the node at x 4 stands at x 5 in
    // the world.
    parent->setPosition3D(Vec3(1, 0, 0));
    Node* node = makeNode();
    node->setPosition3D(Vec3(4, 0, 5));
    parent->addChild(node);
    NavMeshObstacle* obstacle = NavMeshObstacle::create(0.5f, 1.5f);
    node->addComponent(obstacle);
    ASSERT_TRUE(navMesh->addNavMeshObstacle(obstacle));

    // The tile cache hands out references that are never 0 for a real obstacle, so 0 can stand for
    // none.
    const uint32_t first = obstacle->getObstacleID();
    ASSERT_NE(first, 0u);
    // The tile cache only queues an added obstacle and works on the tiles it touches during its
    // updates; the second update also shows that an unmoved node causes no new request.
    navMesh->update(kFrame);
    navMesh->update(kFrame);
    EXPECT_EQ(obstacle->getObstacleID(), first) << "a still node keeps its obstacle";
    EXPECT_EQ(tileCache->getObstacleByRef(first)->state, DT_OBSTACLE_PROCESSED);

    node->setPositionX(5);
    navMesh->update(kFrame);
    // The reference changes because following the node means removing the old obstacle and adding
    // another at the new place.
    const uint32_t second = obstacle->getObstacleID();
    ASSERT_NE(second, first);
    const dtTileCacheObstacle* moved = tileCache->getObstacleByRef(second);
    ASSERT_NE(moved, nullptr);
    // The node's x of 5 plus the parent's 1: the obstacle is placed in world space.
    EXPECT_EQ(moved->cylinder.pos[0], 6);
    EXPECT_EQ(moved->cylinder.pos[1], 0);
    EXPECT_EQ(moved->cylinder.pos[2], 5);
    EXPECT_EQ(moved->cylinder.radius, 0.5f);
    EXPECT_EQ(moved->cylinder.height, 1.5f);

    // The other way: the node is put back where the obstacle is, in its parent's space.
    obstacle->setSyncFlag(NavMeshObstacle::OBSTACLE_TO_NODE);
    node->setPosition3D(Vec3(0, 0, 0));
    // The obstacle stands at (6, 0, 5) in the world; taking off the parent's (1, 0, 0) gives the
    // node (5, 0, 5). Moving the node to the origin must not add the obstacle again, so the
    // reference stays the same.
    navMesh->update(kFrame);
    EXPECT_EQ(obstacle->getObstacleID(), second);
    EXPECT_EQ(node->getPosition3D(), Vec3(5, 0, 5));
}

TEST_F(NavMeshTest, AFullCrowdOrANullMeshIsRefused) {
    EXPECT_EQ(NavMesh::create(nullptr), nullptr);
    NavMesh* navMesh = planeMesh();
    ASSERT_NE(navMesh, nullptr);
    Node* parent = makeNode();
    // Fills the crowd to its limit, with agentOn checking that each one is accepted; the next
    // agent is the first over it.
    for (int i = 0; i < NavMesh::MAX_AGENTS; ++i) agentOn(navMesh, parent, Vec3(5, 0, 5));
    NavMeshAgent* extra = NavMeshAgent::create(NavMeshAgentParam());
    EXPECT_FALSE(navMesh->addNavMeshAgent(extra));
    EXPECT_FALSE(navMesh->addNavMeshObstacle(NavMeshObstacle::create(1, 1))) << "no tile cache";
    // The refusals must leave a mesh that can still be stepped, here with every agent on the same
    // spot.
    navMesh->update(kFrame);
}

// ---- the debug drawer's primitives

TEST(NavMeshDebugDraw, PrimitivesGatherTheVerticesBetweenBeginAndEnd) {
    NavMeshDebugDraw draw;
    draw.vertex(9, 9, 9, duRGBA(255, 255, 255, 255));
    EXPECT_TRUE(draw.getVertices().empty()) << "no primitive is open";

    // The depth setting is kept by the drawer and copied into each primitive when it is recorded.
    draw.depthMask(false);
    draw.begin(DU_DRAW_LINES, 3);
    draw.vertex(0, 1, 2, duRGBA(255, 0, 0, 255));
    draw.begin(DU_DRAW_TRIS);  // ignored: the open primitive takes the next vertex too
    const float position[] = {3, 4, 5};
    draw.vertex(position, duRGBA(0, 255, 0, 51));
    draw.end();
    draw.end();  // nothing open: nothing happens

    ASSERT_EQ(draw.getPrimitives().size(), 1u);
    const NavMeshDebugDraw::Primitive& lines = draw.getPrimitives()[0];
    EXPECT_EQ(lines.type, static_cast<GLenum>(GL_LINES));
    EXPECT_FALSE(lines.depthMask);
    EXPECT_EQ(lines.start, 0);
    // The range is half open: start 0 and end 2 cover vertices 0 and 1. The vertex sent before the
    // first begin took no place.
    EXPECT_EQ(lines.end, 2);
    EXPECT_EQ(lines.size, 3);
    ASSERT_EQ(draw.getVertices().size(), 2u);
    const NavMeshDebugDraw::V3F_C4F& second = draw.getVertices()[1];
    EXPECT_EQ(second.position, Vec3(3, 4, 5));
    EXPECT_FLOAT_EQ(second.color[0], 0);
    EXPECT_FLOAT_EQ(second.color[1], 1);
    EXPECT_FLOAT_EQ(second.color[2], 0);
    // Bytes become fractions of 255, and 51 / 255 is 0.2.
    EXPECT_FLOAT_EQ(second.color[3], 0.2f);

    struct Kind {
        duDebugDrawPrimitives prim;
        GLenum type;
    };
    // One vertex for each kind is enough, since only the records are checked and nothing is drawn.
    const Kind kinds[] = {{DU_DRAW_POINTS, GL_POINTS},
                          {DU_DRAW_LINES, GL_LINES},
                          {DU_DRAW_TRIS, GL_TRIANGLES},
                          {DU_DRAW_QUADS, GL_POINTS}};
    draw.depthMask(true);
    for (const Kind& kind : kinds) {
        draw.begin(kind.prim);
        draw.vertex(0, 0, 0, 0);
        draw.end();
        EXPECT_EQ(draw.getPrimitives().back().type, kind.type) << kind.prim;
        EXPECT_TRUE(draw.getPrimitives().back().depthMask);
    }
    // The two line vertices and one for each of the three kinds before it come first, so the last
    // primitive starts at 5.
    EXPECT_EQ(draw.getPrimitives().back().start, 5);

    draw.clear();
    EXPECT_TRUE(draw.getVertices().empty());
    EXPECT_TRUE(draw.getPrimitives().empty());
}

// ---- a scene steps the mesh and draws it on screen

// Looks straight down on the plane's centre from 15 units up.
class TopCamera : public fern::Camera {
public:
    static TopCamera* create() {
        auto* camera = new TopCamera();
        camera->autorelease();
        return camera;
    }

private:
    // The view direction runs along the y axis, so y cannot serve as the up vector; negative z is
    // used instead.
    TopCamera() {
        Mat4::createPerspective(60, 320.0f / 480, 1, 100, &_projection);
        setPosition3D(Vec3(5, 15, 5));
        lookAt(Vec3(5, 0, 5), Vec3(0, 0, -1));
    }
};

// A scene needs the director, and the director a GL context.
class NavMeshSceneTest : public fern_test::RenderTest {
protected:
    // The pool goes first, so the scene and its nodes are released before the base fixture takes
    // down what they depend on.
    void TearDown() override {
        pool.clear();
        RenderTest::TearDown();
    }

    fern::AutoreleasePool pool{"navmesh scene test"};
};

TEST_F(NavMeshSceneTest, TheSceneStepsAnAgentThatWalksItsNodeTowardTheDestination) {
    NavMesh* navMesh = NavMesh::create(fern_test::buildPlaneNavMesh());
    ASSERT_NE(navMesh, nullptr);
    Scene* scene = Scene::create();
    scene->setNavMesh(navMesh);
    NavMeshAgent* agent = agentOn(navMesh, scene, Vec3(2, 0, 2));
    Node* node = agent->getOwner();
    // The distance check below needs the flag that syncs both ways; this pins it as the default of
    // a new agent.
    ASSERT_EQ(agent->getSyncFlag(), NavMeshAgent::NODE_AND_NODE);

    std::vector<float> times;
    const Vec3 destination(8, 0, 8);
    agent->move(destination, [&](NavMeshAgent* self, float time) {
        EXPECT_EQ(self, agent);
        times.push_back(time);
    });
    // From (2, 0, 2) to (8, 0, 8) is about 8.49 units, so after a second the node must be closer
    // than about 7.49.
    const float before = distance(node->getPosition3D(), destination);
    for (int i = 0; i < 60; ++i) scene->stepPhysicsAndNavigation(kFrame);

    const Vec3 after = node->getPosition3D();
    EXPECT_LT(distance(after, destination), before - 1.0f) << after.x << ", " << after.z;
    EXPECT_GT(after.x, 2.5f);
    EXPECT_GT(after.z, 2.5f);
    EXPECT_NEAR(after.y, 0, 0.3f) << "stays on the plane";
    EXPECT_EQ(agent->getState(), DT_CROWDAGENT_STATE_WALKING);
    // The clock restarts when the move is asked for, so it reads one frame short of a second.
    ASSERT_EQ(times.size(), 60u);
    EXPECT_NEAR(times.back(), 59 * kFrame, 1e-4f);
}

TEST_F(NavMeshSceneTest, TheDebugCamerasPassDrawsTheMeshAndOnlyLinesSetTheWidth) {
    fern::Director* director = fern::Director::getInstance();
    NavMesh* navMesh = NavMesh::create(fern_test::buildPlaneNavMesh());
    ASSERT_NE(navMesh, nullptr);
    Scene* scene = Scene::create();
    // The director does not run this scene, so the test enters it by hand and leaves it by hand at
    // the end.
    scene->onEnter();
    TopCamera* camera = TopCamera::create();
    scene->addChild(camera);
    scene->setNavMesh(navMesh);
    scene->setNavMeshDebugCamera(camera);
    agentOn(navMesh, scene, Vec3(5, 0, 5));
    // One off-mesh connection adds a lines primitive of its own.
    NavMesh::GeomData& geom = navMesh->getGeomData();
    // The two end points of one connection, x, y and z each, which is why six floats are copied.
    // The radius, direction and count that follow complete the entry.
    const float connection[] = {1, 0, 1, 9, 0, 9};
    std::copy(std::begin(connection), std::end(connection), geom.offMeshConVerts);
    geom.offMeshConRads[0] = 0.5f;
    geom.offMeshConDirs[0] = 1;
    geom.offMeshConCount = 1;

    navMesh->setDebugDrawEnable(false);
    fern_test::GLRecorder recorder;
    director->getRenderer()->clearDrawStats();
    scene->render(director->getRenderer());
    // The recorder counts GL calls, so this holds even where a drawn primitive would leave the
    // pixels black.
    EXPECT_EQ(recorder.count("glDrawArrays"), 0) << "debug drawing is off";
    EXPECT_EQ(readPixel(160, 240), (Pixel{0, 0, 0, 255}));

    navMesh->setDebugDrawEnable(true);
    recorder.clear();
    scene->render(director->getRenderer());
    const auto& primitives = navMesh->getDebugDraw().getPrimitives();
    int lines = 0;
    // The comparison adds 1 for each lines primitive. That number is the expected count of width
    // changes, as points and triangles must not set one.
    for (const auto& primitive : primitives) lines += primitive.type == GL_LINES;
    EXPECT_GT(lines, 0);
    EXPECT_EQ(recorder.count("glDrawArrays"), static_cast<int>(primitives.size()));
    EXPECT_EQ(recorder.count("glLineWidth"), lines);
    // The statistics were cleared before the first render, which drew nothing, so the total equals
    // the primitives of the second.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), static_cast<int64_t>(primitives.size()));
    EXPECT_FALSE(primitives.front().depthMask) << "the mesh is drawn without depth writes";

    // The centre of the view is the plane's centre, the corner lies beyond its edge.
    const Pixel centre = readPixel(160, 240);
    EXPECT_FALSE(centre == (Pixel{0, 0, 0, 255})) << centre;
    EXPECT_EQ(readPixel(3, 3), (Pixel{0, 0, 0, 255}));
    scene->onExit();
}

TEST_F(NavMeshSceneTest, AnObstacleIsDrawnWhileTheTileCacheHoldsIt) {
    fern_test::TiledPlane plane = fern_test::buildTiledPlaneNavMesh();
    ASSERT_NE(plane.tileCache, nullptr);
    NavMesh* navMesh = NavMesh::create(plane.navMesh, plane.tileCache);
    ASSERT_NE(navMesh, nullptr);
    Scene* scene = Scene::create();
    scene->onEnter();
    TopCamera* camera = TopCamera::create();
    scene->addChild(camera);
    scene->setNavMesh(navMesh);
    scene->setNavMeshDebugCamera(camera);
    navMesh->setDebugDrawEnable(true);
    Node* node = makeNode();
    node->setPosition3D(Vec3(5, 0, 5));
    scene->addChild(node);
    NavMeshObstacle* obstacle = NavMeshObstacle::create(1, 2);
    node->addComponent(obstacle);
    ASSERT_TRUE(navMesh->addNavMeshObstacle(obstacle));
    // Gives the tile cache a chance to work through the queued obstacle before it is drawn, since
    // the colour depends on its state.
    navMesh->update(kFrame);

    // Obstacles are drawn first, with depth writes: a solid cylinder, then its outline.
    scene->render(fern::Director::getInstance()->getRenderer());
    const auto& primitives = navMesh->getDebugDraw().getPrimitives();
    ASSERT_GE(primitives.size(), 3u);
    // Copied, because the drawer's list is filled anew by the next render.
    const NavMeshDebugDraw::Primitive cylinder[] = {primitives[0], primitives[1]};
    EXPECT_EQ(cylinder[0].type, static_cast<GLenum>(GL_TRIANGLES));
    EXPECT_EQ(cylinder[1].type, static_cast<GLenum>(GL_LINES));
    EXPECT_TRUE(cylinder[0].depthMask);
    EXPECT_TRUE(cylinder[1].depthMask);
    EXPECT_EQ(cylinder[1].size, 2);
    EXPECT_FALSE(primitives[2].depthMask) << "the mesh follows without depth writes";
    // Processed obstacles are orange (the library shades the solid's sides); the outline is darkened.
    const auto& vertices = navMesh->getDebugDraw().getVertices();
    // Both pointers lead into the drawer's vertex list and are read before the next render changes
    // it.
    const float* solid = vertices[cylinder[0].start].color;
    const float* outline = vertices[cylinder[1].start].color;
    EXPECT_FLOAT_EQ(solid[3], 192 / 255.0f);
    // Darkening halves the colour and keeps the alpha: orange of 255, 192, 0 becomes 127, 96, 0,
    // still with an alpha of 192.
    EXPECT_FLOAT_EQ(outline[0], 127 / 255.0f);
    EXPECT_FLOAT_EQ(outline[1], 96 / 255.0f);
    EXPECT_FLOAT_EQ(outline[3], 192 / 255.0f);

    // Taken out of the tile cache behind the component's back: once the cache is done, nothing is drawn.
    navMesh->getTileCache()->removeObstacle(obstacle->getObstacleID());
    navMesh->update(kFrame);
    navMesh->update(kFrame);
    scene->render(fern::Director::getInstance()->getRenderer());
    // The reference still names the drawer's own list, now holding what this render recorded. A
    // cylinder would come first and write depth, so a first primitive without depth writes means
    // none was drawn.
    ASSERT_FALSE(primitives.empty());
    EXPECT_FALSE(primitives[0].depthMask) << "the mesh comes first";
    scene->onExit();
}

}  // namespace
