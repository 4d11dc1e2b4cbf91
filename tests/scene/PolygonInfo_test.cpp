/*
 * Checks who owns the arrays that a PolygonInfo points at. After setQuad it only views the
 * caller's quad and the shared index table, while a copy gets arrays of its own, and isVertsOwner
 * tells the two states apart.
 */
#include <gtest/gtest.h>

#include "scene/PolygonInfo.h"

using fern::PolygonInfo;

namespace {

fern::V3F_C4B_T2F_Quad numberedQuad() {
    fern::V3F_C4B_T2F_Quad quad{};
    quad.tl.vertices = fern::Vec3(0, 1, 0);
    quad.bl.vertices = fern::Vec3(0, 0, 0);
    quad.tr.vertices = fern::Vec3(1, 1, 0);
    quad.br.vertices = fern::Vec3(1, 0, 0);
    return quad;
}

TEST(PolygonInfoTest, ACopyOfAQuadViewOwnsItsOwnArrays) {
    fern::V3F_C4B_T2F_Quad quad = numberedQuad();
    PolygonInfo view;
    view.setQuad(&quad);
    EXPECT_FALSE(view.isVertsOwner);
    EXPECT_EQ(view.triangles.verts, &quad.tl);
    EXPECT_EQ(view.triangles.indices, PolygonInfo::quadIndices);

    PolygonInfo copy;
    copy = view;
    PolygonInfo constructed(view);
    // Assignment and copy construction are separate functions, so both results go through the same
    // checks.
    for (const PolygonInfo* info : {&copy, &constructed}) {
        EXPECT_TRUE(info->isVertsOwner);
        ASSERT_EQ(info->triangles.vertCount, 4);
        ASSERT_EQ(info->triangles.indexCount, 6);
        EXPECT_NE(info->triangles.verts, &quad.tl);
        // Index 2 is the quad's top right corner, the one changed further down to show that the
        // copy does not follow.
        EXPECT_EQ(info->triangles.verts[2].vertices, fern::Vec3(1, 1, 0));
        EXPECT_EQ(std::vector<unsigned short>(info->triangles.indices, info->triangles.indices + 6),
                  (std::vector<unsigned short>{0, 1, 2, 3, 2, 1}));
    }
    quad.tr.vertices = fern::Vec3(5, 5, 0);
    EXPECT_EQ(copy.triangles.verts[2].vertices, fern::Vec3(1, 1, 0)) << "the copy stays";
}

TEST(PolygonInfoTest, SelfAssignmentKeepsTheArraysAndSetQuadFreesThem) {
    fern::V3F_C4B_T2F_Quad quad = numberedQuad();
    PolygonInfo view;
    view.setQuad(&quad);
    PolygonInfo owner;
    owner = view;
    const fern::V3F_C4B_T2F* verts = owner.triangles.verts;
    PolygonInfo& alias = owner;
    // Still a self-assignment, though made through a reference. Freeing the old arrays before
    // copying would destroy the source here.
    owner = alias;
    EXPECT_EQ(owner.triangles.verts, verts);
    EXPECT_EQ(owner.triangles.vertCount, 4);

    // Under the leak checker: the owned arrays go, the quad and the shared indices stay.
    owner.setQuad(&quad);
    EXPECT_FALSE(owner.isVertsOwner);
    EXPECT_EQ(owner.triangles.verts, &quad.tl);
}

}  // namespace
