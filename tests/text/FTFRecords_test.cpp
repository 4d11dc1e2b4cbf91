/*
 * Builds small fonts in memory from hand-made glyph records, opens them with FreeType and checks
 * what the decoder makes of one glyph. decode() returns the error, the flat component list and the
 * printed log together. References between glyphs are resolved on the way, so a component ends up
 * with its own points and one composed transform. Transform values are fixed-point numbers in
 * which 64 means 1.0. Damaged, cyclic and oversized glyphs must give an error and an empty list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FTFFontWriter.h"
#include "support/FreeTypeFace.h"
#include "text/ftf/FTFModule.h"
#include "text/ftf/FTFRecords.h"

using namespace fern;
using fern_test::FreeTypeFace;
using fern_test::FTFFont;
using fern_test::FTFGlyphRecords;
using Point = FTFGlyphRecords::Point;
using Edit = FTFGlyphRecords::Edit;
using Op = FTFGlyphRecords::Op;

namespace {

struct Decoded {
    FT_Error error = 0;
    FTF_ComponentList list;
    std::string output;
};

// The position in the list becomes the glyph index that references use.
FTFFont fontFor(const std::vector<std::string>& glyphs) {
    FTFFont font;
    for (const std::string& records : glyphs) font.glyphs.push_back({records, 512});
    return font;
}

// The face stays alive to the end of the call because the context is made from data obtained from
// it. The starting transform is the identity, so the result shows the font's own transforms alone.
Decoded decode(const FTFFont& font, FT_UInt glyph) {
    FreeTypeFace face(font.build());
    Decoded d;
    EXPECT_EQ(face.error(), 0);
    const FTF_FaceData* data = ftf_face_data(face.face());
    if (!data) {
        ADD_FAILURE() << "the face is not engaged";
        return d;
    }
    FTF_DecodeContext context = ftf_decode_context(*data, data->glyphTableLength, glyph);
    // Capturing covers the decode call alone, so output holds just what the decoder printed.
    testing::internal::CaptureStdout();
    d.error = ftf_decode_glyph(context, d.list, FTF_Transform{}, glyph);
    d.output = testing::internal::GetCapturedStdout();
    return d;
}

// A two-point outline without anchors: (x, y) and (x + 1, y + 1).
std::string twoPoints(int x, int y) {
    return FTFGlyphRecords().outline({}, {{x, y, 1}, {x + 1, y + 1, 0x81}}).bytes();
}

// Two anchors and four points hanging from them.
std::string anchoredOutline() {
    // The fourth number of a point is the index of its anchor: points 1 and 2 hang from anchor 0,
    // points 3 and 4 from anchor 1.
    return FTFGlyphRecords()
        .outline({{100, 200, 3}, {300, 400, 0}}, {{1, 1, 1, 0}, {2, 2, 0, 0}, {3, 3, 1, 1}, {4, 4, 0x81, 1}})
        .bytes();
}

std::vector<int64_t> xs(const FTF_Component& c) {
    std::vector<int64_t> out;
    for (const FTF_Point& p : c.points) out.push_back(p.x);
    return out;
}

// Compares in the order a, b, c, d, e, f, s; the identity is 64, 0, 0, 64, 0, 0, 64.
void expectTransform(const FTF_Transform& t, std::vector<int64_t> expected) {
    EXPECT_EQ((std::vector<int64_t>{t.a, t.b, t.c, t.d, t.e, t.f, t.s}), expected);
}

}  // namespace

TEST(FTFRecords, OutlineRecordsReadTheirValuesInTheDeclaredSizes) {
    struct Case {
        uint8_t sizes;
        int x, y;
    };
    // Size 1 is a signed byte; any other size a signed big-endian word.
    for (const Case& c : {Case{0x11, -3, 100}, Case{0x22, -300, 1000}, Case{0x23, -300, 1000}}) {
        const int cs = c.sizes & 0x0F;
        // A declared size of 3 is still stored as two-byte words, because the decoder reads them
        // that way. The four coordinates then fall 4 bytes short of the declared length, so the
        // padding adds those and 8 spare bytes, 12 in all.
        FTFGlyphRecords records(c.sizes >> 4, cs == 1 ? 1 : 2);
        std::string bytes = records.outline({}, {{c.x, c.y, 1}, {c.y, c.x, 0x81}}).bytes();
        // The size check counts the declared coordinate size, so pad to it.
        bytes.append(4 * (cs == 1 ? 0 : cs - 2) + 8, '\0');
        FTFFont font = fontFor({bytes});
        font.valueSizes = c.sizes;
        Decoded d = decode(font, 0);
        ASSERT_EQ(d.error, 0) << std::hex << int{c.sizes};
        ASSERT_EQ(d.list.size(), 1u);
        const FTF_Component& comp = d.list[0];
        EXPECT_EQ(comp.anchorCount, 0u);
        EXPECT_EQ(comp.pointCount, 2u);
        EXPECT_EQ(comp.points[0].x, c.x);
        EXPECT_EQ(comp.points[0].y, c.y);
        EXPECT_EQ(comp.points[1].x, c.y);
        EXPECT_EQ(comp.tags, (std::vector<FT_Byte>{1, 0x81}));
        EXPECT_TRUE(comp.anchorIndices.empty());
        expectTransform(comp.transform, {64, 0, 0, 64, 0, 0, 64});
    }
}

// points and tags have an entry for each anchor and each point, 6 here, while anchorIndices has
// one per point, 4 here. The anchor of points[i] is therefore at anchorIndices[i - anchorCount].
TEST(FTFRecords, AnchoredOutlinesKeepAnchorsFirstAndAnIndexPerPoint) {
    Decoded d = decode(fontFor({anchoredOutline()}), 0);
    ASSERT_EQ(d.error, 0);
    ASSERT_EQ(d.list.size(), 1u);
    const FTF_Component& c = d.list[0];
    EXPECT_EQ(c.anchorCount, 2u);
    EXPECT_EQ(c.pointCount, 4u);
    EXPECT_EQ(xs(c), (std::vector<int64_t>{100, 300, 1, 2, 3, 4}));
    EXPECT_EQ(c.tags, (std::vector<FT_Byte>{3, 0, 1, 0, 1, 0x81}));
    EXPECT_EQ(c.anchorIndices, (std::vector<FT_Byte>{0, 0, 1, 1}));
}

// The mask has one bit per value, from 0x01 for a to 0x40 for s, and the values follow in that
// order. A value whose bit is clear keeps its identity value, so 0x10 with {5} changes e alone.
TEST(FTFRecords, ReferencesReadMaskedValuesWithTranslationsInCoordinateUnits) {
    // Glyph 1 places glyph 0 shifted by 5 units along x: e is read times 64.
    FTFFont font = fontFor({twoPoints(10, 20), FTFGlyphRecords().reference(0, 0x10, {5}).bytes()});
    Decoded d = decode(font, 1);
    ASSERT_EQ(d.error, 0);
    ASSERT_EQ(d.list.size(), 1u);
    expectTransform(d.list[0].transform, {64, 0, 0, 64, 5 * 64, 0, 64});
    EXPECT_EQ(xs(d.list[0]), (std::vector<int64_t>{10, 11}));

    // Every value, in one-byte sizes: signed bytes.
    FTFFont small = fontFor({FTFGlyphRecords(1, 1).outline({}, {{1, 2, 1}}).bytes() + std::string(4, '\0'),
                             FTFGlyphRecords(1, 1).reference(0, 0x7F, {32, -1, 2, 96, -7, 3, -64}).bytes()});
    // The sizes hold for the whole font, which is why the outline was written in one-byte sizes
    // too. Only the translations are multiplied: -7 becomes -448, while s stays -64.
    small.valueSizes = 0x11;
    Decoded s = decode(small, 1);
    ASSERT_EQ(s.error, 0);
    expectTransform(s.list[0].transform, {32, -1, 2, 96, -7 * 64, 3 * 64, -64});
}

TEST(FTFRecords, NestedReferencesComposeWithTheInnerTransformActingFirst) {
    // Glyph 2 -> glyph 1 (scale x by 2, move 10 right) -> glyph 0 (b = 16, halve y, move 3 down).
    FTFFont font = fontFor({twoPoints(0, 0), FTFGlyphRecords().reference(0, 0x2A, {16, 32, -3}).bytes(),
                            FTFGlyphRecords().reference(1, 0x11, {128, 10}).bytes()});
    // The points first get b = 16, d = 32 and f = -192, then a = 128 and e = 640. Composed the
    // other way round, b would be 32 and f would be 640 * 16 / 64 - 192 = -32.
    Decoded d = decode(font, 2);
    ASSERT_EQ(d.error, 0);
    ASSERT_EQ(d.list.size(), 1u);
    expectTransform(d.list[0].transform, {128, 16, 0, 32, 640, -192, 64});

    // Every product is shifted right by 6 on its own, rounding towards minus infinity.
    FTF_Transform m;
    m.a = -1;
    FTF_Transform t;
    t.a = 3;
    // -1 * 3 is -3, and -3 >> 6 is -1; dividing by 64 instead would give 0.
    expectTransform(ftf_compose(m, t), {-1, 0, 0, 64, 0, 0, 64});
}

// With false, bytes() leaves the more bit clear on the last record. Decoding has to stop there, or
// the trailing bytes would be read as further records.
TEST(FTFRecords, AGlyphEndsAtTheFirstRecordWithoutTheMoreBit) {
    std::string glyph = FTFGlyphRecords()
                            .outline({}, {{1, 1, 0x81}})
                            .outline({}, {{2, 2, 0x81}})
                            .bytes(false, "\x80\xFF garbage");
    Decoded d = decode(fontFor({glyph}), 0);
    ASSERT_EQ(d.error, 0);
    EXPECT_EQ(d.list.size(), 2u);
}

// Three errors are told apart: Invalid_Composite when records run out of bytes,
// Invalid_Glyph_Index when an index is not below the glyph count, and Invalid_Outline when a point
// names an anchor its outline lacks.
TEST(FTFRecords, DamagedGlyphsFailWithTheFormatsErrorsAndLeaveNoComponents) {
    const std::string outline = twoPoints(0, 0);
    struct Case {
        const char* name;
        std::vector<std::string> glyphs;
        FT_UInt glyph;
        FT_Error error;
    };
    const Case cases[] = {
        {"last record claims a successor",
         {FTFGlyphRecords().outline({}, {{1, 1, 0x81}}).bytes(true)},
         0,
         FT_Err_Invalid_Composite},
        {"point data cut short", {outline.substr(0, outline.size() - 1)}, 0, FT_Err_Invalid_Composite},
        // 4 + (2 * 2 + 1) * 2 bytes pass the size check; the anchor index after them is missing.
        {"anchor indices cut short",
         {std::string("\x80\x01\x00\x01", 4) + std::string(10, '\0')},
         0,
         FT_Err_Invalid_Composite},
        {"reference cut inside its values",
         {outline, FTFGlyphRecords().reference(0, 0x03, {1, 2}).bytes().substr(0, 4)},
         1,
         FT_Err_Invalid_Composite},
        {"edit block cut short",
         {outline, FTFGlyphRecords().reference(0, 0, {}, {Edit{0, false, 2, 0, {64}}}).bytes().substr(0, 4)},
         1,
         FT_Err_Invalid_Composite},
        {"glyph index beyond the count", {outline}, 1, FT_Err_Invalid_Glyph_Index},
        {"reference beyond the count",
         {FTFGlyphRecords().outline({}, {{1, 1, 0x81}}).reference(7).bytes()},
         0,
         FT_Err_Invalid_Glyph_Index},
        {"reference index wider than 32 bits",
         {FTFGlyphRecords()
              .outline({}, {{1, 1, 0x81}})
              .raw(std::string("\x05\x01\x00\x00\x00\x01\x00", 7))
              .bytes()},
         0,
         FT_Err_Invalid_Glyph_Index},
        {"anchor index beyond the anchors",
         {FTFGlyphRecords().outline({{0, 0, 0}}, {{1, 1, 0x81, 1}}).bytes()},
         0,
         FT_Err_Invalid_Outline},
    };
    for (const Case& c : cases) {
        FTFFont font = fontFor(c.glyphs);
        if (c.glyphs.size() == 1) font.glyphs.push_back({twoPoints(0, 0), 0});
        // The records of glyph 1 are present, but a declared count of 1 puts it out of range: the
        // count decides, not the data.
        if (std::string(c.name) == "glyph index beyond the count") font.glyphCount = 1;
        Decoded d = decode(font, c.glyph);
        EXPECT_EQ(d.error, c.error) << c.name;
        // Some cases decode a good outline before the bad record, such as the one followed by
        // reference(7). That component has to be dropped as well.
        EXPECT_TRUE(d.list.empty()) << c.name;
    }
}

TEST(FTFRecords, AnEmptyGlyphDecodesToNothing) {
    Decoded d = decode(fontFor({"", twoPoints(0, 0)}), 0);
    EXPECT_EQ(d.error, 0);
    EXPECT_TRUE(d.list.empty());
}

// Glyph 2 yields an outline before it leads through glyph 1 back to itself, so that component must
// be discarded. Cycles and deep chains share one error code, and the log line tells them apart.
TEST(FTFRecords, ReferenceCyclesAndDeepNestingFailWithALogLine) {
    // Glyph 0 refers to itself; glyphs 1 and 2 refer to each other.
    FTFFont cycles = fontFor({FTFGlyphRecords().reference(0).bytes(), FTFGlyphRecords().reference(2).bytes(),
                              FTFGlyphRecords().outline({}, {{1, 1, 0x81}}).reference(1).bytes()});
    for (FT_UInt glyph : {0u, 1u, 2u}) {
        Decoded d = decode(cycles, glyph);
        EXPECT_EQ(d.error, FT_Err_Invalid_Composite) << glyph;
        EXPECT_TRUE(d.list.empty());
        EXPECT_NE(d.output.find("refers back"), std::string::npos) << d.output;
    }

    // A chain of references: glyph n refers to glyph n - 1, glyph 0 is an outline.
    std::vector<std::string> chain{twoPoints(0, 0)};
    for (unsigned n = 1; n <= FTF_MAX_REFERENCE_DEPTH + 1; ++n) {
        chain.push_back(FTFGlyphRecords().reference(n - 1).bytes());
    }
    FTFFont nested = fontFor(chain);
    // The glyph asked for counts towards the depth: this index opens exactly
    // FTF_MAX_REFERENCE_DEPTH glyphs down to the outline and passes, and one more fails.
    Decoded deepest = decode(nested, FTF_MAX_REFERENCE_DEPTH - 1);
    EXPECT_EQ(deepest.error, 0);
    EXPECT_EQ(deepest.list.size(), 1u);
    Decoded tooDeep = decode(nested, FTF_MAX_REFERENCE_DEPTH);
    EXPECT_EQ(tooDeep.error, FT_Err_Invalid_Composite);
    EXPECT_NE(tooDeep.output.find("deeper"), std::string::npos) << tooDeep.output;
}

// There is no cycle here and the nesting is just seven glyphs deep, so a separate bound on the
// amount of work has to stop it.
TEST(FTFRecords, FanningOutReferencesRunOutOfWorkInsteadOfTime) {
    // Each level refers to the one below eight times: 8^6 copies of the outline at the top.
    std::vector<std::string> glyphs{twoPoints(0, 0)};
    for (unsigned level = 1; level <= 6; ++level) {
        FTFGlyphRecords records;
        for (int k = 0; k < 8; ++k) records.reference(level - 1);
        glyphs.push_back(records.bytes());
    }
    FTFFont font = fontFor(glyphs);
    Decoded fine = decode(font, 3);
    EXPECT_EQ(fine.error, 0);
    // 8 * 8 * 8 = 512 components are within the bound. The top glyph would need 262144, and what
    // was gathered before the bound was hit is dropped.
    EXPECT_EQ(fine.list.size(), 512u);
    Decoded tooMuch = decode(font, 6);
    EXPECT_EQ(tooMuch.error, FT_Err_Array_Too_Large);
    EXPECT_TRUE(tooMuch.list.empty());
}

TEST(FTFRecords, EditBlocksChangeOnlyTheirTargetOfThatReference) {
    // Glyph 1: two outlines (components 0 and 1). Glyph 2 refers to it twice; the first reference
    // reverses component 1 and scales it, and carries a block for component 3, which does not exist.
    std::string glyph1 =
        FTFGlyphRecords().outline({}, {{1, 1, 0x81}}).outline({}, {{2, 2, 1}, {3, 3, 0x81}}).bytes();
    // Targets component 1, with kind 2, which carries one value for a: 128 doubles the x scale.
    Edit reverseAndScale{1, true, 2, 0, {128}};
    // Targets are numbered from 0 within the reference that carries the block, and glyph 1 has
    // just 0 and 1. Index 3 does exist in the final list, as part of the second copy, and must not
    // be hit. The block is passed over without an error.
    Edit missing{3, true, 3, 0, {0}, {Op{2, 1, 0, {50}}}};
    std::string glyph2 =
        FTFGlyphRecords().reference(1, 0, {}, {reverseAndScale, missing}).reference(1).bytes();
    Decoded d = decode(fontFor({twoPoints(0, 0), glyph1, glyph2}), 2);
    ASSERT_EQ(d.error, 0);
    ASSERT_EQ(d.list.size(), 4u);
    EXPECT_FALSE(d.list[0].reverse);
    EXPECT_TRUE(d.list[1].reverse);
    EXPECT_EQ(d.list[1].transform.a, 128);
    EXPECT_EQ(xs(d.list[1]), (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(xs(d.list[0]), (std::vector<int64_t>{1}));
    // The second copy is untouched.
    EXPECT_FALSE(d.list[3].reverse);
    expectTransform(d.list[3].transform, {64, 0, 0, 64, 0, 0, 64});
}

// For kind 4 with value 3, the edit moves by 192, the reference's scale of 2 makes that 384, and
// its own move adds 64, so e = 448. In the opposite order it would be 64 + 192 = 256.
TEST(FTFRecords, EditTransformsActBeforeTheComponentsOwn) {
    struct Case {
        // Kinds 0 and 1 carry no values, 2 to 6 carry one for a, d, e, f or s in turn, and 7
        // carries those named by the mask.
        uint8_t kind;
        uint8_t mask;
        std::vector<int> values;
        std::vector<int64_t> expected;  // after the reference's own x scale of 2 and move of 1 unit
    };
    const Case cases[] = {
        {0, 0, {}, {128, 0, 0, 64, 64, 0, 64}},
        {1, 0, {}, {128, 0, 0, 64, 64, 0, 64}},
        {2, 0, {32}, {64, 0, 0, 64, 64, 0, 64}},
        {3, 0, {96}, {128, 0, 0, 96, 64, 0, 64}},
        {4, 0, {3}, {128, 0, 0, 64, 64 + 2 * 3 * 64, 0, 64}},
        {5, 0, {-4}, {128, 0, 0, 64, 64, -4 * 64, 64}},
        {6, 0, {0}, {128, 0, 0, 64, 64, 0, 0}},
        {7, 0x12, {16, 2}, {128, 16, 0, 64, 64 + 2 * 2 * 64, 0, 64}},
    };
    for (const Case& c : cases) {
        Edit edit{0, false, c.kind, c.mask, c.values};
        std::string glyph1 = FTFGlyphRecords().reference(0, 0x11, {128, 1}, {edit}).bytes();
        Decoded d = decode(fontFor({twoPoints(0, 0), glyph1}), 1);
        ASSERT_EQ(d.error, 0) << int{c.kind};
        ASSERT_EQ(d.list.size(), 1u);
        SCOPED_TRACE(int{c.kind});
        expectTransform(d.list[0].transform, c.expected);
    }
}

// Op indices count the anchors first: with two anchors, index 2 is the first point and 5 the last.
// An op with an index out of its range leaves the component as it was and gives no error.
TEST(FTFRecords, EditOpsWorkOnPointsInTheComponentsOwnUnits) {
    struct Case {
        const char* name;
        // An op is its code, flags, index and values. Code 0 collapses, 1 sets or clears on-curve,
        // 2 moves and 3 inserts after the index. For a move, flags 0 take dx and dy, 1 dx alone
        // and 3 one value for both. For an insert, bit 0 becomes the tag and bit 1 picks the
        // anchor of the point before.
        std::vector<Op> ops;
        // In the last case 9 is inserted after index 2 and becomes index 3. The next op moves
        // index 3 by 1, so it changes the new point to 10 and not the old point 2.
        std::vector<int64_t> x;
        std::vector<FT_Byte> tags;
        // Collapsing index 4 onto index 3 takes over the anchor too, so the third entry goes from
        // 1 to 0.
        std::vector<FT_Byte> anchors;
    };
    // The outline: anchors (100, 200) tag 3 and (300, 400) tag 0; points 1..4 hanging from 0, 0, 1, 1.
    const Case cases[] = {
        {"nothing", {}, {100, 300, 1, 2, 3, 4}, {3, 0, 1, 0, 1, 0x81}, {0, 0, 1, 1}},
        {"collapse the first point onto the next",
         {{0, 0, 2}},
         {100, 300, 2, 2, 3, 4},
         {3, 0, 0, 0, 1, 0x81},
         {0, 0, 1, 1}},
        {"collapse a later point onto the one before",
         {{0, 0, 4}},
         {100, 300, 1, 2, 2, 4},
         {3, 0, 1, 0, 0, 0x81},
         {0, 0, 0, 1}},
        {"collapse an anchor: out of range",
         {{0, 0, 1}},
         {100, 300, 1, 2, 3, 4},
         {3, 0, 1, 0, 1, 0x81},
         {0, 0, 1, 1}},
        {"set on-curve", {{1, 1, 3}, {1, 0, 0}}, {100, 300, 1, 2, 3, 4}, {0, 0, 1, 1, 1, 0x81}, {0, 0, 1, 1}},
        {"move by dx and dy",
         {{2, 0, 2, {5, 6}}},
         {100, 300, 6, 2, 3, 4},
         {3, 0, 1, 0, 1, 0x81},
         {0, 0, 1, 1}},
        {"move by dx only", {{2, 1, 1, {-5}}}, {100, 295, 1, 2, 3, 4}, {3, 0, 1, 0, 1, 0x81}, {0, 0, 1, 1}},
        {"move by one value for both",
         {{2, 3, 5, {7}}},
         {100, 300, 1, 2, 3, 11},
         {3, 0, 1, 0, 1, 0x81},
         {0, 0, 1, 1}},
        {"move beyond the points",
         {{2, 1, 6, {7}}},
         {100, 300, 1, 2, 3, 4},
         {3, 0, 1, 0, 1, 0x81},
         {0, 0, 1, 1}},
        {"insert taking the anchor of the point before",
         {{3, 3, 3, {9, 9}}},
         {100, 300, 1, 2, 9, 3, 4},
         {3, 0, 1, 0, 1, 1, 0x81},
         {0, 0, 0, 1, 1}},
        {"insert taking the anchor of the point after",
         {{3, 0, 3, {9, 9}}},
         {100, 300, 1, 2, 9, 3, 4},
         {3, 0, 1, 0, 0, 1, 0x81},
         {0, 0, 1, 1, 1}},
        {"insert after the last point takes the first point's anchor",
         {{3, 0, 5, {9, 9}}},
         {100, 300, 1, 2, 3, 4, 9},
         {3, 0, 1, 0, 1, 0x81, 0},
         {0, 0, 1, 1, 0}},
        {"insert after an anchor: out of range",
         {{3, 0, 0, {9, 9}}},
         {100, 300, 1, 2, 3, 4},
         {3, 0, 1, 0, 1, 0x81},
         {0, 0, 1, 1}},
        {"ops run on what earlier ops left",
         {{3, 1, 2, {9, 9}}, {2, 1, 3, {1}}},
         {100, 300, 1, 10, 2, 3, 4},
         {3, 0, 1, 1, 0, 1, 0x81},
         {0, 0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        Edit edit{0, false, 0, 0, {}, c.ops};
        std::string glyph1 = FTFGlyphRecords().reference(0, 0, {}, {edit}).bytes();
        Decoded d = decode(fontFor({anchoredOutline(), glyph1}), 1);
        ASSERT_EQ(d.error, 0) << c.name;
        ASSERT_EQ(d.list.size(), 1u) << c.name;
        const FTF_Component& comp = d.list[0];
        EXPECT_EQ(xs(comp), c.x) << c.name;
        EXPECT_EQ(comp.tags, c.tags) << c.name;
        EXPECT_EQ(comp.anchorIndices, c.anchors) << c.name;
        // The two anchors are not counted, so an insert raises pointCount from 4 to 5.
        EXPECT_EQ(comp.pointCount, c.x.size() - 2) << c.name;
    }
}

TEST(FTFRecords, WideIndicesAndTargetsReachPastTheLowBits) {
    // Glyph 0: 0x110 points in one outline; glyph 1: 0x102 one-point outlines. A wide target is its high
    // byte shifted by 8 over the low 6 bits.
    std::vector<Point> points;
    for (int i = 0; i < 0x110; ++i) points.push_back({i, 0, static_cast<uint8_t>(i == 0x10F ? 0x81 : 1)});
    FTFGlyphRecords many;
    for (int i = 0; i < 0x102; ++i) many.outline({}, {{i, 0, 0x81}});
    Edit wideOp{0, false, 0, 0, {}, {Op{2, 1, 0x103, {5}}}, true};
    Edit wideTarget{0x101, true};
    std::string glyph2 =
        FTFGlyphRecords().reference(0, 0, {}, {wideOp}).reference(1, 0, {}, {wideTarget}).bytes();
    Decoded d = decode(fontFor({FTFGlyphRecords().outline({}, points).bytes(), many.bytes(), glyph2}), 2);
    ASSERT_EQ(d.error, 0);
    // Glyph 0's outline comes first, so target 0x101 of the second reference sits at list index 1
    // + 0x101.
    ASSERT_EQ(d.list.size(), 1u + 0x102);
    EXPECT_EQ(d.list[0].points[0x103].x, 0x103 + 5);
    // With the high byte lost, 0x103 would land on point 3 and 0x101 on component 1, so both must
    // be unchanged.
    EXPECT_EQ(d.list[0].points[3].x, 3);
    EXPECT_TRUE(d.list[1 + 0x101].reverse);
    EXPECT_FALSE(d.list[1 + 0x01].reverse);
}

// Collapsing needs a neighbouring point, and a lone point has none, so it has to stay as it is. In
// the anchored outline its index is 1, and the entry before it is the anchor (10, 10), which must
// not be taken for a neighbour.
TEST(FTFRecords, CollapsingALonePointReadsNothingOutsideItsArrays) {
    for (bool anchored : {false, true}) {
        FTFGlyphRecords lone;
        if (anchored) {
            lone.outline({{10, 10, 0}}, {{1, 2, 0x81, 0}});
        } else {
            lone.outline({}, {{1, 2, 0x81}});
        }
        Edit edit{0, false, 0, 0, {}, {Op{0, 0, anchored ? 1u : 0u}}};
        std::string glyph1 = FTFGlyphRecords().reference(0, 0, {}, {edit}).bytes();
        Decoded d = decode(fontFor({lone.bytes(), glyph1}), 1);
        ASSERT_EQ(d.error, 0);
        const FTF_Component& c = d.list[0];
        EXPECT_EQ(c.points.back().x, 1);
        EXPECT_EQ(c.points.back().y, 2);
        EXPECT_EQ(c.tags.back(), 0x81);
    }
}
