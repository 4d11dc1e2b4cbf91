/*
 * Drives a Bullet-backed physics world through its steps and checks what comes out on both sides:
 * nodes that follow bodies, bodies that follow nodes, contact callbacks, type conversion, and
 * shape outlines drawn by a scene. The free helpers build shapes, bodies and matrices, and
 * attach() ties a node, a component and a physics object together inside a world. The tests then
 * step the world by a fixed sixtieth of a second and read back transforms, callback counts or
 * recorded GL calls. The fixtures own an autorelease pool and clear it in TearDown, so nodes made
 * here need no release of their own.
 */
#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "support/GLRecorder.h"
#include "support/RenderTestKit.h"
#include "support/SceneTestKit.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "math/Quaternion.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "scene/physics3d/Physics3DComponent.h"
#include "scene/physics3d/Physics3DConvert.h"
#include "scene/physics3d/Physics3DObject.h"
#include "scene/physics3d/Physics3DWorld.h"

using fern::Mat4;
using fern::Node;
using fern::Physics3DCollider;
using fern::Physics3DCollisionInfo;
using fern::Physics3DComponent;
using fern::Physics3DObject;
using fern::Physics3DRigidBody;
using fern::Physics3DWorld;
using fern::Quaternion;
using fern::Scene;
using fern::Vec3;
using fern_test::matricesNear;

namespace {

constexpr float kPhysicsFrame = 1.0f / 60;
constexpr float kPi = 3.14159265f;

// The node's first reference is handed to the pool. It outlives the pool's clearing only if
// something else, such as a parent, holds it by then.
Node* autoreleasedNode() {
    Node* node = new Node();
    node->autorelease();
    return node;
}

Mat4 translation(float x, float y, float z) {
    Mat4 mat;
    Mat4::createTranslation(x, y, z, &mat);
    return mat;
}

// Elements 12 to 14 are the translation column of the column-major matrix, so writing them after
// the rotation gives a matrix that turns a point first and then moves it.
Mat4 rotationTranslation(const Quaternion& rotation, const Vec3& position) {
    Mat4 mat;
    Mat4::createRotation(rotation, &mat);
    mat.m[12] = position.x;
    mat.m[13] = position.y;
    mat.m[14] = position.z;
    return mat;
}

// The plane faces up (normal +y) and passes through the origin. Mass 0 is Bullet's mark for a
// static body, so nothing that lands on it can push it away.
Physics3DRigidBody* ground() {
    return Physics3DRigidBody::create(new btStaticPlaneShape(btVector3(0, 1, 0), 0), 0);
}

// The position is in world space. A mass of 0 gives a static ball that a step does not move by
// itself, which the node-to-physics test relies on.
Physics3DRigidBody* ball(float radius, float mass, const Vec3& position) {
    return Physics3DRigidBody::create(new btSphereShape(radius), mass,
                                      translation(position.x, position.y, position.z));
}

// A node under `parent` whose component ties it to `object` with `flag`; the world holds the component.
Physics3DComponent* attach(Physics3DWorld* world, Node* parent, Physics3DObject* object,
                           Physics3DComponent::PhysicsSyncFlag flag) {
    Node* node = autoreleasedNode();
    parent->addChild(node);
    Physics3DComponent* component = Physics3DComponent::create(object);
    component->setSyncFlag(flag);
    node->addComponent(component);
    // This has to be an EXPECT: a failing ASSERT returns without a value, which a function that
    // returns a component cannot do.
    EXPECT_TRUE(world->addPhysics3DComponent(component));
    return component;
}

class Physics3DTest : public ::testing::Test {
protected:
    void TearDown() override { pool.clear(); }

    fern::AutoreleasePool pool{"physics test"};
};

// The ball starts at (10, 5, 0) in the world and the parent stands at (10, 1, 0), so the node
// should appear near (0, 4, 0) in its parent's space.
TEST_F(Physics3DTest, ABallFallsOntoTheGroundAndItsNodeFollowsInItsParentsSpace) {
    Physics3DWorld* world = Physics3DWorld::create();
    ASSERT_TRUE(world->addPhysics3DObject(ground()));
    Node* parent = autoreleasedNode();
    parent->setPosition3D(Vec3(10, 1, 0));
    Physics3DComponent* component =
        attach(world, parent, ball(0.5f, 1, Vec3(10, 5, 0)), Physics3DComponent::PHYSICS_TO_NODE);
    Node* node = component->getOwner();

    // This first step already lets the ball fall a little, hence the wider tolerance on y than on
    // x.
    world->stepSimulate(kPhysicsFrame);
    const Vec3 start = node->getPosition3D();
    EXPECT_NEAR(start.x, 0, 1e-5f) << "the parent's offset is taken away";
    EXPECT_NEAR(start.y, 4, 0.01f);
    // With the step above this makes 30 steps, half a second of falling.
    for (int i = 0; i < 29; ++i) world->stepSimulate(kPhysicsFrame);
    EXPECT_LT(node->getPosition3D().y, start.y - 0.5f);

    for (int i = 0; i < 240; ++i) world->stepSimulate(kPhysicsFrame);
    // The ball's centre rests one radius above the plane, at 0.5 in the world. Taking away the
    // parent's height of 1 leaves -0.5.
    EXPECT_NEAR(node->getPosition3D().y, 0.5f - 1, 0.05f) << "resting on the ground";
}

TEST_F(Physics3DTest, AContactCallsTheCallbacksOfAThenBWithOneRecord) {
    Physics3DWorld* world = Physics3DWorld::create();
    Physics3DRigidBody* floor = ground();
    // With radius 0.5 and its centre at 0.49 the ball starts 0.01 deep in the floor, so the very
    // first step finds a contact.
    Physics3DRigidBody* rolling = ball(0.5f, 1, Vec3(0, 0.49f, 0));
    ASSERT_TRUE(world->addPhysics3DObject(floor));
    ASSERT_TRUE(world->addPhysics3DObject(rolling));

    std::vector<std::string> calls;
    // The addresses are kept only to be compared with each other. They are not followed after the
    // callback returns, so the test makes no demand on how long a record lives.
    std::vector<const Physics3DCollisionInfo*> records;
    auto recorder = [&](const char* name) {
        // The name is captured by value because the outer lambda's parameter is gone once it
        // returns; the two vectors outlive the callbacks and are captured by reference. The ASSERT
        // inside leaves only this callback, not the test.
        return [&, name](const Physics3DCollisionInfo& info) {
            calls.push_back(name);
            records.push_back(&info);
            ASSERT_FALSE(info.collisionPointList.empty());
            const Physics3DCollisionInfo::CollisionPoint& point = info.collisionPointList[0];
            const Vec3 normal = point.worldNormalOnB;
            // The normal points from the floor to the ball, whichever of the two Bullet calls A.
            EXPECT_NEAR(std::abs(normal.y), 1, 1e-4f);
            EXPECT_NEAR(point.worldPositionOnA.y, 0, 0.05f);
            EXPECT_NEAR(point.worldPositionOnB.y, 0, 0.05f);
        };
    };
    floor->setCollisionCallback(recorder("floor"));
    rolling->setCollisionCallback(recorder("ball"));

    world->stepSimulate(kPhysicsFrame);
    ASSERT_EQ(calls.size(), 2u) << "one contact pair, both callbacks";
    EXPECT_EQ(records[0], records[1]) << "the same record";
    // Bullet decides which body of a pair is A, so the expected order is read from the manifold
    // instead of being assumed. Index 0 is enough because the world holds a single pair.
    const btPersistentManifold* manifold =
        world->getBtWorld()->getDispatcher()->getManifoldByIndexInternal(0);
    const std::string first = world->getPhysicsObject(manifold->getBody0()) == floor ? "floor" : "ball";
    EXPECT_EQ(calls[0], first) << "A's callback first";
    EXPECT_NE(calls[1], first);

    world->stepSimulate(kPhysicsFrame);
    // The list was not cleared, so the two calls of this step add to the two of the first.
    EXPECT_EQ(calls.size(), 4u) << "again on the next step";

    // A callback taken away is not called; the other still is.
    floor->setCollisionCallback(nullptr);
    calls.clear();
    world->stepSimulate(kPhysicsFrame);
    EXPECT_EQ(calls, std::vector<std::string>{"ball"});
    rolling->setCollisionCallback(nullptr);
    world->stepSimulate(kPhysicsFrame);
    // Nothing was cleared since the last check, so the single entry is the ball's call from the
    // step before, and this step added none.
    EXPECT_EQ(calls.size(), 1u) << "no object wants reports";
}

TEST_F(Physics3DTest, BodiesWhoseBoundsOnlyOverlapReportNothing) {
    Physics3DWorld* world = Physics3DWorld::create(Vec3());
    // Their bounding boxes overlap, the spheres (1.8 apart on each of two axes) do not touch.
    Physics3DRigidBody* a = ball(1, 1, Vec3(0, 0, 0));
    Physics3DRigidBody* b = ball(1, 1, Vec3(1.8f, 1.8f, 0));
    ASSERT_TRUE(world->addPhysics3DObject(a));
    ASSERT_TRUE(world->addPhysics3DObject(b));
    int calls = 0;
    a->setCollisionCallback([&](const Physics3DCollisionInfo&) { ++calls; });
    b->setCollisionCallback([&](const Physics3DCollisionInfo&) { ++calls; });

    world->stepSimulate(kPhysicsFrame);
    // Without this check the test could pass for the wrong reason: no pair found at all. A
    // manifold that holds zero contact points is the case in which the callbacks must stay silent.
    ASSERT_GE(world->getBtWorld()->getDispatcher()->getNumManifolds(), 1) << "the pair has a manifold";
    EXPECT_EQ(world->getBtWorld()->getDispatcher()->getManifoldByIndexInternal(0)->getNumContacts(), 0);
    EXPECT_EQ(calls, 0);
}

TEST_F(Physics3DTest, AColliderReportsWhatOverlapsIt) {
    Physics3DWorld* world = Physics3DWorld::create(Vec3());
    // Bullet takes half extents, so this box reaches from -1 to 1 on each axis and the visitor's
    // centre at x = 0.5 lies inside it.
    Physics3DCollider* zone = Physics3DCollider::create(new btBoxShape(btVector3(1, 1, 1)));
    ASSERT_TRUE(world->addPhysics3DObject(zone));
    // The step installs the ghost-pair callback, so the ghost object hears of pairs made after it.
    world->stepSimulate(kPhysicsFrame);
    Physics3DRigidBody* visitor = ball(0.5f, 1, Vec3(0.5f, 0, 0));
    ASSERT_TRUE(world->addPhysics3DObject(visitor));
    std::vector<Physics3DObject*> others;
    zone->setCollisionCallback([&](const Physics3DCollisionInfo& info) {
        // The zone may be either A or B in the record, so the other object is picked by comparing
        // with the zone.
        others.push_back(info.objA == zone ? info.objB : info.objA);
    });

    world->stepSimulate(kPhysicsFrame);
    // Comparing the whole list also proves that the zone was called exactly once in this step.
    EXPECT_EQ(others, std::vector<Physics3DObject*>{visitor});
    EXPECT_EQ(zone->getGhostObject()->getNumOverlappingObjects(), 1) << "the ghost object keeps its pairs";
    EXPECT_EQ(world->getPhysicsObject(zone->getGhostObject()), zone);
    EXPECT_EQ(world->getPhysicsObject(nullptr), nullptr);
    EXPECT_NEAR(visitor->getWorldTransform().m[12], 0.5f, 1e-6f) << "a collider pushes nothing";
}

// Checks both sync directions with one body. The node's transform goes to the body with the offset
// multiplied on at the right, so the offset is applied in the node's own turned frame.
TEST_F(Physics3DTest, ANodePushesItsTransformWithoutScaleAndWithTheOffset) {
    Physics3DWorld* world = Physics3DWorld::create(Vec3());
    Node* parent = autoreleasedNode();
    parent->setScale(3);
    // Mass 0 keeps the body static, so its transform after the step comes from the node and not
    // from the simulation.
    Physics3DRigidBody* body = ball(0.5f, 0, Vec3());
    Physics3DComponent* component = attach(world, parent, body, Physics3DComponent::NODE_TO_PHYSICS);
    const Quaternion offsetTurn(Vec3(1, 0, 0), kPi / 2);
    component->setTransformInPhysics(Vec3(0, 1, 0), offsetTurn);
    Node* node = component->getOwner();
    const Quaternion turn(Vec3(0, 1, 0), kPi / 2);
    node->setPosition3D(Vec3(1, 2, 3));
    node->setRotationQuat(turn);
    node->setScale(2);

    world->stepSimulate(kPhysicsFrame);
    // World: scale 3 on the parent moves the node to (3, 6, 9); the scale itself is dropped.
    const Mat4 expected =
        rotationTranslation(turn, Vec3(3, 6, 9)) * rotationTranslation(offsetTurn, Vec3(0, 1, 0));
    EXPECT_TRUE(matricesNear(body->getWorldTransform(), expected, 1e-5f));

    // The other way the offset is taken back off, so the node lands where it was, in its parent's space.
    component->setSyncFlag(Physics3DComponent::PHYSICS_TO_NODE);
    // The node is reset so that the result below can come only from the body. With the parent's
    // scale back at 1 its space matches the world's, so the node should land at (3, 6, 9) and not
    // at the (1, 2, 3) it was first given.
    node->setPosition3D(Vec3());
    node->setRotationQuat(Quaternion(0, 0, 0, 1));
    node->setScale(1);
    parent->setScale(1);
    // Called directly, without another step, so the body still has the transform that the earlier
    // step pushed to it.
    component->postSimulate();
    EXPECT_TRUE(
        matricesNear(node->getNodeToParentTransform(), rotationTranslation(turn, Vec3(3, 6, 9)), 1e-4f));
}

TEST_F(Physics3DTest, WithoutSyncBitsNeitherSideIsTouched) {
    Physics3DWorld* world = Physics3DWorld::create();
    Node* parent = autoreleasedNode();
    Physics3DRigidBody* body = ball(0.5f, 1, Vec3(0, 5, 0));
    Physics3DComponent* component = attach(world, parent, body, Physics3DComponent::NONE);
    Node* node = component->getOwner();
    // The node is moved away from the body after the two are tied, so a sync in either direction
    // would show: the node would leave (7, 7, 7) or the body would leave x = 0.
    node->setPosition3D(Vec3(7, 7, 7));

    for (int i = 0; i < 30; ++i) world->stepSimulate(kPhysicsFrame);
    EXPECT_EQ(node->getPosition3D(), Vec3(7, 7, 7));
    EXPECT_EQ(body->getWorldTransform().m[12], 0) << "the node did not move the body";
    EXPECT_LT(body->getWorldTransform().m[13], 5) << "the body falls on its own";
}

TEST(Physics3DConvert, MatricesAndVectorsCrossOver) {
    const btTransform identity = fern::convertMat4ToBulletTransform(Mat4::IDENTITY);
    EXPECT_EQ(identity.getBasis(), btMatrix3x3::getIdentity());
    EXPECT_EQ(identity.getOrigin(), btVector3(0, 0, 0));

    // A turn about z and a move: Bullet must carry points where the matrix does.
    const Mat4 mat = rotationTranslation(Quaternion(Vec3(0, 0, 1), kPi / 2), Vec3(4, 5, 6));
    const btTransform transform = fern::convertMat4ToBulletTransform(mat);
    Vec3 expected;
    // The fourth argument, w = 1, makes the matrix apply its translation too. The turn takes (1,
    // 2, 3) to (-2, 1, 3), and the move takes that to (2, 6, 9).
    mat.transformVector(1, 2, 3, 1, &expected);
    const Vec3 moved = fern::convertBulletVector3ToVec3(transform * btVector3(1, 2, 3));
    EXPECT_NEAR(moved.x, expected.x, 1e-5f);
    EXPECT_NEAR(moved.y, expected.y, 1e-5f);
    EXPECT_NEAR(moved.z, expected.z, 1e-5f);
    // The engine's own result is compared with the hand-worked one as well; otherwise both sides
    // could be wrong in the same way and still agree.
    EXPECT_NEAR(expected.x, 2, 1e-5f);
    EXPECT_NEAR(expected.y, 6, 1e-5f);
    EXPECT_TRUE(matricesNear(fern::convertBulletTransformToMat4(transform), mat));
}

// ---- debug drawing through a scene

template <class Fixture>
class Physics3DDraw : public Fixture {
protected:
    // The pool is emptied before the base fixture's teardown, so the objects it releases go while
    // the base's rendering set-up is still there.
    void TearDown() override {
        pool.clear();
        Fixture::TearDown();
    }

    // A scene whose default camera looks at a box 100 points wide in the middle of the screen; the world
    // draws its outline as lines in one call.
    void drawsTheBoxAsLines() {
        fern::Director* director = fern::Director::getInstance();
        Scene* scene = Scene::create();
        // The scene is not handed to the director here, so the test calls onEnter and onExit
        // itself, around the renders.
        scene->onEnter();
        Physics3DWorld* world = Physics3DWorld::create(Vec3());
        // Half extents of 50 around (160, 240, 0) put the box's sides at x = 110 and 210 and at y
        // = 190 and 290.
        Physics3DRigidBody* box =
            Physics3DRigidBody::create(new btBoxShape(btVector3(50, 50, 50)), 0, translation(160, 240, 0));
        ASSERT_TRUE(world->addPhysics3DObject(box));
        scene->setPhysics3DWorld(world);

        fern_test::GLRecorder recorder;
        scene->render(director->getRenderer());
        EXPECT_EQ(recorder.count("glDrawArrays"), 0) << "debug drawing is off";

        world->setDebugDrawEnable(true);
        ASSERT_TRUE(world->isDebugDrawEnabled());
        // The default state starts with depth testing on, so the later check that it is off shows
        // that drawing the lines changed it.
        fern::RenderState::StateBlock::_defaultState->setDepthTest(true);
        // The draw statistics are cleared so that the batch and vertex counts below belong to the
        // next render alone.
        director->getRenderer()->clearDrawStats();
        recorder.clear();
        scene->render(director->getRenderer());
        EXPECT_EQ(recorder.count("glDrawArrays", {GL_LINES, 0}), 1);
        // Depth testing is switched on right before the lines and off right after them.
        const std::vector<std::string> trace = recorder.trace({"glEnable", "glDisable", "glDrawArrays"});
        // GL_LINES has the value 1, so the recorded text of the wanted call starts with
        // "glDrawArrays(1,". Searching backwards from position 0 makes rfind a plain prefix test.
        const auto lines = std::find_if(trace.begin(), trace.end(), [](const std::string& call) {
            return call.rfind("glDrawArrays(1,", 0) == 0;
        });
        ASSERT_NE(lines, trace.end());
        // 2929 is the value of GL_DEPTH_TEST, which is how it appears in the recorded calls.
        const auto isDepthTest = [](const std::string& call) {
            return call.find("(2929)") != std::string::npos;
        };
        // A reverse iterator made from lines starts at the call just before it, so this finds the
        // nearest depth-test call ahead of the draw, while the forward search finds the nearest
        // one behind it.
        const auto before = std::find_if(std::make_reverse_iterator(lines), trace.rend(), isDepthTest);
        const auto after = std::find_if(lines, trace.end(), isDepthTest);
        ASSERT_NE(before, trace.rend());
        ASSERT_NE(after, trace.end());
        EXPECT_EQ(*before, "glEnable(2929)");
        EXPECT_EQ(*after, "glDisable(2929)");
        EXPECT_FALSE(fern::RenderState::StateBlock::_defaultState->isDepthTest());
        EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1);
        // Each edge needs two vertices, so twelve edges make 24.
        EXPECT_GE(director->getRenderer()->getDrawnVertices(), 24) << "twelve edges at least";

        // The box's left edge crosses the screen's middle row; the middle of the box is empty.
        int lit = 0;
        // Several columns around x = 110 are searched because the box has depth, and its front and
        // back edges need not fall on one exact column. The this-> is needed because readPixel
        // comes from a base class that depends on the template parameter.
        for (int x = 105; x <= 115; ++x) lit += !(this->readPixel(x, 240) == Pixel{0, 0, 0, 255});
        EXPECT_GT(lit, 0);
        EXPECT_EQ(this->readPixel(160, 240), (Pixel{0, 0, 0, 255}));

        world->setDebugDrawEnable(false);
        recorder.clear();
        scene->render(director->getRenderer());
        EXPECT_EQ(recorder.count("glDrawArrays"), 0);
        scene->onExit();
    }

    fern::AutoreleasePool pool{"physics draw test"};
};

using Physics3DDrawTest = Physics3DDraw<fern_test::RenderTest>;
using Physics3DDrawTestWithoutVAO = Physics3DDraw<fern_test::RenderTestWithoutVAO>;

TEST_F(Physics3DDrawTest, TheWorldDrawsItsShapesAsLines) {
    drawsTheBoxAsLines();
}

// Runs the same body on the other render fixture, so both ways of setting up the lines' vertices
// must give the same picture.
TEST_F(Physics3DDrawTestWithoutVAO, TheWorldDrawsItsShapesAsLines) {
    drawsTheBoxAsLines();
}

TEST_F(Physics3DDrawTest, TheSceneStepsItsWorld) {
    Scene* scene = Scene::create();
    Physics3DWorld* world = Physics3DWorld::create();
    // The component's node hangs directly under the scene, which is not moved, so the ball's world
    // height can be read from the node's own position.
    Physics3DComponent* component =
        attach(world, scene, ball(0.5f, 1, Vec3(0, 5, 0)), Physics3DComponent::PHYSICS_TO_NODE);
    scene->setPhysics3DWorld(world);
    // Only the scene is stepped here. The node can sink below 4.5 only if the scene passes the
    // step on to the world it was given.
    for (int i = 0; i < 30; ++i) scene->stepPhysicsAndNavigation(kPhysicsFrame);
    EXPECT_LT(component->getOwner()->getPosition3D().y, 4.5f);
}

}  // namespace
