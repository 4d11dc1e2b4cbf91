/*
 * Checks a node's local, world and inverse transforms, first against matrices worked out by hand
 * and then against a slower reference calculation. Matrices are stored by columns, with the axes
 * in m[0], m[4] and m[8] onwards and the origin in m[12] to m[14]; in a product the right-hand
 * matrix acts on a point first. The hand-made cases allow a small tolerance, while the reference
 * cases ask for equal numbers, so there even the order of the float operations matters. Other
 * tests cover when a stored transform is kept and when a property change rebuilds it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "math/AffineTransform.h"
#include "math/Quaternion.h"
#include "scene/Node.h"
#include "support/SceneTestKit.h"

using namespace fern;
using fern_test::makeOwned;
using fern_test::matricesNear;
using fern_test::matrixFromColumns;

namespace {

// The fourth coordinate is 1 so that the translation counts; with 0 the point would be treated as
// a direction. The resulting z is dropped.
Vec2 apply(const Mat4& m, float x, float y) {
    Vec3 out;
    m.transformVector(x, y, 0, 1, &out);
    return Vec2(out.x, out.y);
}

// Puts the anchor at (50, 25) in points, the figure the expected matrices are built on. Unscaled
// and unturned, the origin is then (10 - 50, 20 - 25) = (-40, -5).
void placeAtAnchor(Node* node) {
    node->setContentSize(Size(100, 50));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(10, 20);
}

struct TransformCase {
    const char* name;
    // Run on a fresh node; a lambda and a plain function such as placeAtAnchor both fit.
    std::function<void(Node*)> setUp;
    Mat4 expected;
};

// Each matrix is worked out by hand from the node's properties (columns: x axis, y axis, z axis, origin).
const float kCos30 = std::cos(30 * 0.017453292f);

TEST(NodeTransform, LocalTransformMatchesHandComputedMatrices) {
    const TransformCase cases[] = {
        {"position only", [](Node* n) { n->setPosition(10, 20); },
         matrixFromColumns({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1})},
        {"anchor moves the origin so the anchor lands on the position", placeAtAnchor,
         matrixFromColumns({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -40, -5, 0, 1})},
        {"ignore anchor places the origin at the position",
         [](Node* n) {
             placeAtAnchor(n);
             n->setIgnoreAnchorPointForPosition(true);
         },
         matrixFromColumns({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1})},
        {"scale about the anchor",
         [](Node* n) {
             placeAtAnchor(n);
             // The anchor is scaled before it is taken off: (10 - 2 * 50, 20 - 3 * 25) = (-90,
             // -55).
             n->setScale(2, 3);
         },
         matrixFromColumns({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, -90, -55, 0, 1})},
        {"scale z and position z",
         [](Node* n) {
             n->setScaleZ(4);
             n->setPosition3D(Vec3(1, 2, 3));
         },
         matrixFromColumns({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1})},
        // Positive angles turn clockwise: the x axis goes to -y.
        {"rotation 90 about the origin",
         [](Node* n) {
             n->setPosition(10, 20);
             n->setRotation(90);
         },
         matrixFromColumns({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1})},
        {"rotation 90 about the anchor",
         [](Node* n) {
             placeAtAnchor(n);
             n->setRotation(90);
         },
         // (50, 25) -> (10, 20): origin = (10, 20) - R(50, 25) = (10 - 25, 20 + 50)
         matrixFromColumns({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -15, 70, 0, 1})},
        {"skew x 45 without anchor", [](Node* n) { n->setSkewX(45); },
         matrixFromColumns({1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"skew y 45 without anchor", [](Node* n) { n->setSkewY(45); },
         matrixFromColumns({1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        // The skew is corrected with the unscaled anchor: (50, 25) -> (50 + 25 - 65, 25 - 5) = (10, 20).
        {"skew x 45 with anchor",
         [](Node* n) {
             placeAtAnchor(n);
             n->setSkewX(45);
         },
         matrixFromColumns({1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, -65, -5, 0, 1})},
        // Scaled anchor in the translation (100, 50 -> 100 and 75 after scale 2, 3), unscaled in the
        // correction: m12 = 10 + 100 - 100 - (2*50 + 2*25), m13 = 20 + 75 - 75 - 3*25.
        {"skew x 45 with scale and anchor",
         [](Node* n) {
             placeAtAnchor(n);
             n->setScale(2, 3);
             n->setSkewX(45);
         },
         matrixFromColumns({2, 0, 0, 0, 2, 3, 0, 0, 0, 0, 1, 0, -140, -55, 0, 1})},
        // Only the x axis turns: x axis (1, 0) stays, y axis becomes (sin 30, cos 30).
        {"rotational skew x 30", [](Node* n) { n->setRotationSkewX(30); },
         matrixFromColumns({1, 0, 0, 0, 0.5f, kCos30, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"rotational skew y 30", [](Node* n) { n->setRotationSkewY(30); },
         matrixFromColumns({kCos30, -0.5f, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"additional transform applies last, in the node's own space",
         [](Node* n) {
             n->setPosition(10, 20);
             n->setScale(2);
             Mat4 extra;
             Mat4::createTranslation(5, 0, 0, &extra);
             // The matrix goes out of scope when this lambda returns, before the transform is
             // read, so the node has to hold the values and not the pointer. The shift is scaled
             // with the node: 10 + 2 * 5 = 20.
             n->setAdditionalTransform(&extra);
         },
         matrixFromColumns({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 20, 20, 0, 1})},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each case keeps properties from leaking into the next.
        auto node = makeOwned<Node>();
        c.setUp(node.get());
        EXPECT_TRUE(matricesNear(node->getNodeToParentTransform(), c.expected));
    }
}

// States the anchor rule through points: the anchor (50, 25) maps to the position, and once the
// anchor is ignored the corner (0, 0) does. Reading the transform between the two also shows that
// the flag makes it rebuild.
TEST(NodeTransform, AnchorLandsOnPosition) {
    auto node = makeOwned<Node>();
    placeAtAnchor(node.get());
    Vec2 p = apply(node->getNodeToParentTransform(), 50, 25);
    EXPECT_FLOAT_EQ(p.x, 10);
    EXPECT_FLOAT_EQ(p.y, 20);

    node->setIgnoreAnchorPointForPosition(true);
    p = apply(node->getNodeToParentTransform(), 0, 0);
    EXPECT_FLOAT_EQ(p.x, 10);
    EXPECT_FLOAT_EQ(p.y, 20);
}

TEST(NodeTransform, AdditionalTransformClearedByNullKeepsNothingApplied) {
    auto node = makeOwned<Node>();
    Mat4 extra;
    Mat4::createTranslation(5, 6, 0, &extra);
    node->setAdditionalTransform(&extra);
    // The other properties are at their defaults, so the additional matrix is the whole transform.
    EXPECT_TRUE(matricesNear(node->getNodeToParentTransform(), extra));
    node->setAdditionalTransform(nullptr);
    EXPECT_TRUE(matricesNear(node->getNodeToParentTransform(), Mat4::IDENTITY));
}

TEST(NodeTransform, RotationAnglesAndQuaternionStayInStep) {
    auto node = makeOwned<Node>();
    node->setRotation(30);
    EXPECT_EQ(node->getRotationSkewX(), 30);
    EXPECT_EQ(node->getRotationSkewY(), 30);
    Quaternion q = node->getRotationQuat();
    // A quaternion holds half the angle, hence 15 degrees, and the sign is negative because the
    // node's angles turn clockwise.
    EXPECT_NEAR(q.z, -std::sin(15 * 0.017453292f), 1e-6);
    EXPECT_NEAR(q.w, std::cos(15 * 0.017453292f), 1e-6);

    // A rotational skew leaves z out of the quaternion.
    node->setRotationSkewY(40);
    EXPECT_EQ(node->getRotationSkewX(), 30);
    EXPECT_EQ(node->getRotationSkewY(), 40);
    q = node->getRotationQuat();
    EXPECT_FLOAT_EQ(q.z, 0);
    EXPECT_FLOAT_EQ(q.w, 1);

    // A +90 degree turn about z reads back as -90: the node's angles turn clockwise.
    node->setRotationQuat(Quaternion(Vec3(0, 0, 1), 90 * 0.017453292f));
    EXPECT_NEAR(node->getRotation(), -90, 1e-4);
    EXPECT_NEAR(node->getRotationSkewY(), -90, 1e-4);
    EXPECT_NEAR(node->getRotation3D().x, 0, 1e-4);
    EXPECT_NEAR(node->getRotation3D().y, 0, 1e-4);

    node->setRotation3D(Vec3(20, 0, 0));
    Mat4 expected;
    Mat4::createRotation(node->getRotationQuat(), &expected);
    EXPECT_TRUE(matricesNear(node->getNodeToParentTransform(), expected));
    // m[6] is the z part of the y axis. It comes out as plus sin 20, so a turn about x keeps its
    // sign, unlike one about z.
    EXPECT_NEAR(node->getNodeToParentTransform().m[6], std::sin(20 * 0.017453292f), 1e-5);
}

TEST(NodeTransform, AncestorWorldAndInverseTransforms) {
    auto root = makeOwned<Node>();
    auto* parent = new Node();
    auto* child = new Node();
    root->addChild(parent);
    parent->addChild(child);
    parent->release();
    child->release();
    root->setPosition(100, 0);
    parent->setScale(2);
    parent->setPosition(0, 10);
    child->setPosition(3, 4);

    EXPECT_TRUE(matricesNear(child->getNodeToParentTransform(parent), child->getNodeToParentTransform()));
    // The transform to an ancestor stops short of that ancestor's own, so root's offset of 100 is
    // absent here and enters with the world transform.
    Mat4 toRoot = parent->getNodeToParentTransform() * child->getNodeToParentTransform();
    EXPECT_TRUE(matricesNear(child->getNodeToParentTransform(root.get()), toRoot));
    EXPECT_TRUE(matricesNear(child->getNodeToWorldTransform(), root->getNodeToParentTransform() * toRoot));

    // child (1, 1) -> parent (4, 5) -> root (8, 20) -> world (108, 20)
    Vec2 world = child->convertToWorldSpace(Vec2(1, 1));
    EXPECT_FLOAT_EQ(world.x, 108);
    EXPECT_FLOAT_EQ(world.y, 20);
    Vec2 local = child->convertToNodeSpace(world);
    EXPECT_NEAR(local.x, 1, 1e-5);
    EXPECT_NEAR(local.y, 1, 1e-5);

    AffineTransform affine = child->getNodeToWorldAffineTransform();
    EXPECT_FLOAT_EQ(affine.a, 2);
    // Root's 100 plus the child's 3 doubled by the parent; ty is 10 + 2 * 4 = 18.
    EXPECT_FLOAT_EQ(affine.tx, 106);
    EXPECT_FLOAT_EQ(affine.ty, 18);
    AffineTransform back = child->getWorldToNodeAffineTransform();
    EXPECT_FLOAT_EQ(back.a, 0.5f);
    // The inverse halves first and then shifts: -106 / 2 = -53.
    EXPECT_FLOAT_EQ(back.tx, -53);
}

TEST(NodeTransform, StoredTransformHoldsUntilAPropertyChanges) {
    auto node = makeOwned<Node>();
    node->setPosition(7, 8);
    Mat4 stored;
    Mat4::createTranslation(1, 2, 3, &stored);
    // An x scale that no property of this node holds, so it shows whether the stored matrix or a
    // rebuilt one is returned.
    stored.m[0] = 4;
    node->setNodeToParentTransform(stored);
    EXPECT_TRUE(matricesNear(node->getNodeToParentTransform(), stored));
    EXPECT_TRUE(matricesNear(node->getParentToNodeTransform(), stored.getInversed()));

    // A property change discards the stored matrix as a whole: the scale of 4 and the z of 3
    // vanish, and y is the 8 set at the start.
    node->setPosition(9, 8);
    EXPECT_TRUE(matricesNear(node->getNodeToParentTransform(),
                             matrixFromColumns({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 9, 8, 0, 1})));
    // The inverse must follow the rebuild too; one left over from the stored matrix would not send
    // (9, 8) to zero.
    Vec2 p = apply(node->getParentToNodeTransform(), 9, 8);
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 0);
}

TEST(NodeTransform, BoundingBoxOfRotatedNode) {
    auto node = makeOwned<Node>();
    placeAtAnchor(node.get());
    node->setRotation(90);
    Rect box = node->getBoundingBox();
    // A 100 x 50 box turned a quarter about its centre (10, 20) becomes 50 x 100.
    EXPECT_NEAR(box.origin.x, -15, 1e-4);
    // The centre less half of the turned size: 20 - 100 / 2 = -30, and for x 10 - 50 / 2 = -15.
    EXPECT_NEAR(box.origin.y, -30, 1e-4);
    EXPECT_NEAR(box.size.width, 50, 1e-4);
    EXPECT_NEAR(box.size.height, 100, 1e-4);
}

TEST(NodeTransform, SettersSkipByTheirOwnComparisons) {
    auto node = makeOwned<Node>();
    // The result is dropped; the call has the transform worked out before the setters below run.
    node->getNodeToParentTransform();
    node->setAnchorPoint(Vec2(1e-8f, 0));  // epsilon-equal to (0, 0)
    node->setContentSize(Size(1e-8f, 0));
    node->setScale(1);
    node->setSkewX(0);
    node->setRotation(0);
    node->setIgnoreAnchorPointForPosition(false);
    // Nothing changed, so a transform stored by hand survives.
    Mat4 stored;
    stored.m[12] = 42;
    node->setNodeToParentTransform(stored);
    // Each value here equals the current one or lies within the epsilon, so a setter that marked
    // the transform as changed would wipe out the 42.
    node->setAnchorPoint(Vec2(1e-8f, 0));
    node->setScale(1, 1);
    node->setPositionZ(0);
    EXPECT_EQ(node->getNodeToParentTransform().m[12], 42);
    // An exact comparison sees the smallest change.
    node->setPosition(1e-8f, 0);
    // 1e-8 is not equal to 0 as a float, so the position counts as changed and the matrix is
    // rebuilt from the properties.
    EXPECT_NE(node->getNodeToParentTransform().m[12], 42);
}

}  // namespace

namespace {

// The local transform assembled the long way, with whole-matrix products: translation × rotation, the
// anchor taken back, the scales, the skew and the additional matrix.
Mat4 localTransformByProducts(const Node& n, const Mat4* additional) {
    const Vec2& anchor = n.getAnchorPointInPoints();
    float x = n.getPosition().x;
    float y = n.getPosition().y;
    // Adding the anchor makes up for its removal further on, which leaves the origin at the
    // position when the scale is 1.
    if (n.isIgnoreAnchorPointForPosition()) {
        x += anchor.x;
        y += anchor.y;
    }
    const bool skewed = n.getSkewX() != 0 || n.getSkewY() != 0;
    const float ax = anchor.x * n.getScaleX();
    const float ay = anchor.y * n.getScaleY();
    // The scaled anchor is taken off here and added again in the translation just below. The pair
    // must not be simplified away: in floats (x - ax) + ax can differ from x in the last bit, and
    // the results are compared with ==. A skewed node skips this and has its anchor corrected at
    // the end.
    if (!skewed && (anchor.x != 0 || anchor.y != 0)) {
        x -= ax;
        y -= ay;
    }
    Mat4 translation;
    Mat4::createTranslation(x + ax, y + ay, n.getPositionZ(), &translation);
    Mat4 t;
    Mat4::createRotation(n.getRotationQuat(), &t);
    // When the two angles differ, the quaternion carries no z turn, so both are applied here. When
    // they are equal the quaternion already holds the turn, and doing this as well would apply it
    // twice.
    if (n.getRotationSkewX() != n.getRotationSkewY()) {
        const float rx = n.getRotationSkewX() * 0.017453292f, ry = n.getRotationSkewY() * 0.017453292f;
        // The sines are negated for clockwise angles. With x = 30 and y = 0, s1 is -0.5, so m[4]
        // becomes 0.5 and m[5] cos 30, as in the hand-made case.
        const float c1 = std::cos(rx), s1 = std::sin(-rx), c2 = std::cos(ry), s2 = std::sin(-ry);
        float* m = t.m;
        // Copied first, because the lines below overwrite the entries they still need.
        const float m0 = m[0], m1 = m[1], m4 = m[4], m5 = m[5], m8 = m[8], m9 = m[9];
        m[0] = c2 * m0 - s1 * m1;
        m[4] = c2 * m4 - s1 * m5;
        m[8] = c2 * m8 - s1 * m9;
        m[1] = s2 * m0 + c1 * m1;
        m[5] = s2 * m4 + c1 * m5;
        m[9] = s2 * m8 + c1 * m9;
    }
    // The translation goes on the left, so it is not turned by the rotation.
    t = translation * t;
    Mat4 back;
    Mat4::createTranslation(-ax, -ay, 0, &back);
    // On the right, the shift back acts before the rotation, which makes the node turn about its
    // anchor.
    t = t * back;
    const float scales[3] = {n.getScaleX(), n.getScaleY(), n.getScaleZ()};
    for (int axis = 0; axis < 3; ++axis) {
        // Scaling a column equals multiplying by a scale matrix on the right. The origin column is
        // left out, so the position is not scaled.
        for (int r = 0; r < 3; ++r) t.m[axis * 4 + r] *= scales[axis];
    }
    if (skewed) {
        Mat4 skew;
        // skewY makes y grow with x, and skewX makes x grow with y; at 45 degrees the tangent is
        // 1.
        skew.m[1] = std::tan(n.getSkewY() * 0.017453292f);
        skew.m[4] = std::tan(n.getSkewX() * 0.017453292f);
        t = t * skew;
        // The plain anchor is right for this formula, as the columns already contain the scale.
        // For size (100, 50), position (10, 20) and skew x 45 it gives 10 - 50 - 25 = -65 and 20 -
        // 25 = -5.
        if (anchor.x != 0 || anchor.y != 0) {
            t.m[12] += -t.m[0] * anchor.x - t.m[4] * anchor.y;
            t.m[13] += -t.m[1] * anchor.x - t.m[5] * anchor.y;
        }
    }
    // On the right, so it acts on points before the node's own scale, rotation and position.
    if (additional) t = t * *additional;
    return t;
}

// Element by element with ==: the same numbers, a zero's sign aside.
::testing::AssertionResult sameMatrix(const Mat4& actual, const Mat4& expected) {
    // Reports the first differing element and stops there. A NaN on either side counts as a
    // difference.
    for (int i = 0; i < 16; ++i) {
        if (!(actual.m[i] == expected.m[i])) {
            return ::testing::AssertionFailure()
                   << "m[" << i << "] is " << actual.m[i] << ", expected " << expected.m[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// Makes the inherited transform public, so that the test can call it with a parent matrix of its
// choice.
class TransformProbe : public Node {
public:
    using Node::transform;
};

}  // namespace

// Each setup is checked twice: its local transform against the reference function, then its
// model-view transform against parent * local for each parent matrix. Both use exact equality, so
// a faster path in the node must round just as the full products do.
TEST(NodeTransform, LocalAndModelViewTransformsEqualTheGeneralProducts) {
    Mat4 shifted;
    Mat4::createTranslation(3.25f, -7.5f, 0, &shifted);
    const Mat4 additional = matrixFromColumns({1, 0.5f, 0, 0, -0.25f, 1, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1});
    struct Case {
        const char* name;
        std::function<void(Node*)> setUp;
        // Null when the case sets no additional matrix. The same pointer goes to the node and to
        // the reference function.
        const Mat4* additional;
    };
    const Case cases[] = {
        {"fractional position", [](Node* n) { n->setPosition(123.37f, -45.61f); }, nullptr},
        {"anchor at the origin corner, sprite-like",
         [](Node* n) {
             n->setContentSize(Size(26, 37));
             // A zero anchor leaves the size without effect and skips the anchor correction.
             n->setAnchorPoint(Vec2(0, 0));
             n->setPosition(613.9f, 1098.45f);
         },
         nullptr},
        {"centred anchor with odd size",
         [](Node* n) {
             n->setContentSize(Size(27.3f, 11.1f));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setPosition(0.1f, 0.2f);
         },
         nullptr},
        {"ignore anchor",
         [](Node* n) {
             n->setContentSize(Size(40, 30));
             n->setAnchorPoint(Vec2(0.25f, 0.75f));
             n->setIgnoreAnchorPointForPosition(true);
             n->setPosition(-3.7f, 9.9f);
         },
         nullptr},
        {"scale and mirror about the anchor",
         [](Node* n) {
             n->setContentSize(Size(33, 17));
             n->setAnchorPoint(Vec2(0.3f, 0.6f));
             // A negative scale puts the scaled anchor on the other side: 33 * 0.3 * -1.7 =
             // -16.83.
             n->setScale(-1.7f, 0.35f);
             n->setPosition(11.5f, 2.25f);
         },
         nullptr},
        {"rotation about the anchor",
         [](Node* n) {
             n->setContentSize(Size(50, 20));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setRotation(33.3f);
             n->setPosition(200.5f, 100.25f);
         },
         nullptr},
        {"rotation, scale z and position z",
         [](Node* n) {
             n->setRotation(-127);
             n->setScaleZ(2.5f);
             n->setPositionZ(-4.75f);
             n->setPosition(1, 2);
         },
         nullptr},
        {"rotational skew",
         [](Node* n) {
             n->setContentSize(Size(10, 10));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setRotationSkewX(20);
             // The angles differ, which takes the reference function through its separate-angle
             // branch.
             n->setRotationSkewY(-35);
         },
         nullptr},
        {"skew with anchor and scale",
         [](Node* n) {
             n->setContentSize(Size(64, 48));
             n->setAnchorPoint(Vec2(0.5f, 0.25f));
             n->setScale(1.5f, 0.75f);
             n->setSkewX(12.5f);
             n->setSkewY(-7);
         },
         nullptr},
        {"turned about x and y: z mixes with x and y",
         [](Node* n) {
             // The z axis gains x and y parts here, so a calculation that handles just a flat turn
             // would give other numbers.
             n->setRotation3D(Vec3(25, -40, 10));
             n->setPosition(5.5f, 6.5f);
         },
         nullptr},
        {"additional matrix", [](Node* n) { n->setPosition(7.25f, 8.5f); }, &additional},
    };
    // A turn about y mixes the parent's x and z, so z in the node's local matrix reaches the
    // resulting x. The angle is in radians.
    Mat4 turnedParent;
    Mat4::createRotation(Quaternion(Vec3(0, 1, 0), 0.3f), &turnedParent);
    turnedParent.m[12] = 40;
    const Mat4 parents[] = {
        Mat4::IDENTITY,
        shifted,
        // A view of a camera standing back along z, as the default camera's.
        matrixFromColumns({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -320, -568, -1011.6f, 1}),
        matrixFromColumns({0.8f, -0.6f, 0, 0, 0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 17.5f, -3.25f, 2, 1}),
        turnedParent,
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = makeOwned<TransformProbe>();
        c.setUp(node.get());
        if (c.additional) node->setAdditionalTransform(c.additional);
        // Calculated once per case, since the parent matrices do not affect it.
        const Mat4 local = localTransformByProducts(*node, c.additional);
        EXPECT_TRUE(sameMatrix(node->getNodeToParentTransform(), local));
        // The parent is the left factor: a point passes through the node's local matrix first.
        // Swapping the two would change the result for parents that turn.
        for (const Mat4& parent : parents) EXPECT_TRUE(sameMatrix(node->transform(parent), parent * local));
    }
}
