/*
 * Checks a FreeType extension module from registration, through opening a face, to loading glyphs.
 * Most tests build a small font in memory with FTFFont and FTFGlyphRecords, open it through
 * FreeTypeFace, and compare the outline, metrics or error that ftf_load_glyph gives with values
 * worked out by hand. The helpers load and openError each build a fresh face per call, so a font
 * can be altered between calls without state carrying over. Most expected coordinates are in 26.6
 * pixels with y measured up from the baseline, while the records store y growing down from the
 * ascender line.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_GLYPH_H

#include <string>
#include <vector>

#include "support/FTFFontWriter.h"
#include "support/FreeTypeFace.h"
#include "support/TestFonts.h"
#include "support/TemporaryFolder.h"
#include "text/ftf/FTFDriver.h"
#include "text/ftf/FTFModule.h"

using namespace fern;
using fern_test::FreeTypeFace;
using fern_test::FTFFont;
using fern_test::FTFGlyphRecords;
using Point = FTFGlyphRecords::Point;
using Edit = FTFGlyphRecords::Edit;

namespace {

// Holds copies of the outline arrays, because the glyph and its face are both gone by the time
// load returns. When error is nonzero the three vectors stay empty, so tests assert on error
// before indexing points.
struct Loaded {
    FT_Error error = 0;
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;
    FT_Glyph_Metrics metrics{};
    FT_Pos ascender = 0;
};

// Gives each glyph an advance of 512 font units, which is 8 pixels at 16 ppem. Tests that need
// another width overwrite glyphs[i].advance afterwards.
FTFFont fontWith(const std::vector<std::string>& glyphs) {
    FTFFont font;
    for (const std::string& records : glyphs) font.glyphs.push_back({records, 512});
    return font;
}

Loaded load(const FTFFont& font, FT_UInt glyph, unsigned ppem, FT_Int32 flags = FT_LOAD_DEFAULT) {
    FreeTypeFace face(font.build());
    Loaded out;
    EXPECT_EQ(face.error(), 0);
    face.setPixelSize(ppem);
    // The size metrics only describe the requested ppem after setPixelSize. FreeType rounds a
    // scalable font's ascender up to a whole pixel: 800 units at 16 ppem are 12.5 pixels, stored
    // as 13 * 64 = 832.
    out.ascender = face.face()->size->metrics.ascender;
    FT_Glyph g = nullptr;
    out.error = ftf_load_glyph(face.face(), glyph, flags, &g, &out.metrics);
    // Must come before the cast below, since a failed load leaves no outline to read.
    if (out.error) return out;
    const FT_Outline& o = reinterpret_cast<FT_OutlineGlyph>(g)->outline;
    out.points.assign(o.points, o.points + o.n_points);
    out.tags.assign(o.tags, o.tags + o.n_points);
    out.contours.assign(o.contours, o.contours + o.n_contours);
    // Frees the outline arrays, so the copies above have to be taken first.
    FT_Done_Glyph(g);
    return out;
}

FT_Error openError(const FTFFont& font) {
    FreeTypeFace face(font.build());
    return face.error();
}

// One anchor at (100, 100) with two points hanging from it, at offsets (0, 0) and (40, 40).
std::string anchoredPair(uint8_t anchorTag = 3) {
    // Bit 0x80 in a point's tag ends the contour and is dropped from the emitted tag, so 0x81 is a
    // last point whose own tag is 1.
    return FTFGlyphRecords().outline({{100, 100, anchorTag}}, {{0, 0, 1, 0}, {40, 40, 0x81, 0}}).bytes();
}

// The % operator keeps the sign of its left operand, so a plain remainder would be negative below
// the baseline. With -10 it gives -10, and adding 64 before the second % yields 54, the distance
// above the pixel edge beneath.
long mod64(FT_Pos v) {
    return ((v % 64) + 64) % 64;
}

}  // namespace

TEST(FTFModule, TheModuleRegistersUnderItsName) {
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    // A fresh library lacks the module, which proves that the later lookup succeeds because of
    // ftf_add_module.
    EXPECT_EQ(FT_Get_Module(library, "ftf"), nullptr);
    EXPECT_EQ(ftf_add_module(library), 0);
    EXPECT_NE(FT_Get_Module(library, "ftf"), nullptr);
    // Both fields are 16.16 fixed point: module version 1.0, requiring FreeType 2.0.
    EXPECT_EQ(ftf_module_class.module_version, 0x10000);
    EXPECT_EQ(ftf_module_class.module_requires, 0x20000);
    FT_Done_FreeType(library);
}

TEST(FTFModule, TheFaceHookChecksTheHeader) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each edits the
        // font it is handed.
        void (*change)(FTFFont&);
        FT_Error error;
    };
    const Case cases[] = {
        {"valid", [](FTFFont&) {}, 0},
        {"units 1000 with shift 10", [](FTFFont& f) { f.units = 1000; }, FT_Err_Invalid_PPem},
        {"shift beyond 16 bits", [](FTFFont& f) { f.shift = 200; }, FT_Err_Invalid_PPem},
        {"version 2.0", [](FTFFont& f) { f.version = 0x00020000; }, FT_Err_Invalid_Version},
        {"units checked before the version",
         [](FTFFont& f) {
             // Both fields are bad here, so the error returned reveals which check runs first.
             f.version = 0x00020000;
             f.units = 1000;
         },
         FT_Err_Invalid_PPem},
        {"no header table", [](FTFFont& f) { f.withHeader = false; }, FT_Err_Table_Missing},
        {"no glyph table", [](FTFFont& f) { f.withGlyphTable = false; }, FT_Err_Table_Missing},
        {"header cut short", [](FTFFont& f) { f.rawHeader = f.header().substr(0, 17); },
         FT_Err_Invalid_Stream_Read},
        {"mode bytes cut short",
         [](FTFFont& f) {
             // The range is widened before header() is called, so the serialized header announces
             // more mode bytes than the 20 bytes kept can hold.
             f.lastPpem = 9;
             f.rawHeader = f.header().substr(0, 20);
         },
         FT_Err_Invalid_Stream_Read},
        {"empty ppem range",
         [](FTFFont& f) {
             f.firstPpem = 9;
             f.lastPpem = 8;
         },
         FT_Err_Invalid_Table},
        {"override bytes cut short",
         [](FTFFont& f) {
             // Overrides are set first so that they are part of the serialized header; dropping
             // its final byte then leaves the last of them missing.
             f.overrides = {1, 2, 3};
             f.rawHeader = f.header().substr(0, f.header().size() - 1);
         },
         FT_Err_Invalid_Stream_Read},
    };
    for (const Case& c : cases) {
        // Rebuilt for each case, because change modifies the font in place and one case's damage
        // would otherwise leak into the next.
        FTFFont font = fontWith({anchoredPair()});
        c.change(font);
        EXPECT_EQ(openError(font), c.error) << c.name;
    }
}

TEST(FTFModule, OnlyFacesOfTheFormatAreEngaged) {
    FTFFont font = fontWith({anchoredPair()});
    {
        FreeTypeFace face(font.build());
        ASSERT_EQ(face.error(), 0);
        EXPECT_TRUE(face.face()->face_flags & FTF_FACE_FLAG);
        const FTF_FaceData* data = ftf_face_data(face.face());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->units, 1024);
        // Holds because the font has a single glyph, so its records are the whole table.
        EXPECT_EQ(data->glyphTableLength, font.glyphs[0].records.size());
        // The null loader shows that this hook refuses composites without looking at its argument.
        EXPECT_EQ(data->functions.readCompositeGlyph(nullptr), FT_Err_Invalid_Glyph_Format);
    }
    // The same font with another glyph data format still opens, but the module leaves it alone: no
    // face data and no flag.
    font.glyphDataFormat = 0;
    FreeTypeFace plain(font.build());
    EXPECT_EQ(plain.error(), 0);
    EXPECT_EQ(ftf_face_data(plain.face()), nullptr);
    EXPECT_FALSE(plain.face()->face_flags & FTF_FACE_FLAG);

    FreeTypeFace trueType(fern_test::readFile(fern_test::kDejaVuSans));
    EXPECT_EQ(trueType.error(), 0);
    EXPECT_EQ(ftf_face_data(trueType.face()), nullptr);
}

TEST(FTFModule, AFaceThatAlreadyCarriesDataIsRefused) {
    // Passing false yields a face without the module's data, so ftf_face_init can be called by
    // hand below.
    FreeTypeFace face(fontWith({anchoredPair()}).build(), false);
    ASSERT_EQ(face.error(), 0);
    EXPECT_EQ(ftf_face_data(face.face()), nullptr);
    int marker = 0;
    face.face()->generic.data = &marker;
    // FreeType calls the finalizer when the face is destroyed. By then marker, declared after
    // face, no longer exists, so the finalizer must not touch the pointer.
    face.face()->generic.finalizer = [](void*) {};
    EXPECT_EQ(ftf_face_init(face.face(), 0, 0, nullptr), FT_Err_Too_Many_Extensions);
    // A refusal has to leave the other client's pointer in place, not just return an error.
    EXPECT_EQ(face.face()->generic.data, &marker);
}

TEST(FTFModule, PointsScaleFromTheAscenderLineWithYGrowingDown) {
    // Units 1024 with shift 10 at 16 ppem: one unit is 1/64 pixel, so 26.6 values equal font units.
    std::string glyph = FTFGlyphRecords().outline({}, {{512, 0, 1}, {0, 1024, 1}, {0, 0, 0x81}}).bytes();
    Loaded l = load(fontWith({glyph}), 0, 16);
    ASSERT_EQ(l.error, 0);
    ASSERT_EQ(l.points.size(), 3u);
    EXPECT_EQ(l.ascender, 13 * 64);
    EXPECT_EQ(l.points[0].x, 512);
    EXPECT_EQ(l.points[0].y, l.ascender);
    EXPECT_EQ(l.points[1].y, l.ascender - 1024);
    EXPECT_EQ(l.tags, (std::vector<char>{1, 1, 1}));
    EXPECT_EQ(l.contours, std::vector<short>{2});

    // The origin moves the pen position and the ascender line: font (-100, -50) is the pen on that line.
    FTFFont moved = fontWith({FTFGlyphRecords().outline({}, {{-100, -50, 0x81}}).bytes()});
    // The origin is added to font coordinates before scaling: -100 + 100 = 0 and -50 + 50 = 0.
    moved.originX = 100;
    moved.originY = 50;
    Loaded m = load(moved, 0, 16);
    ASSERT_EQ(m.error, 0);
    EXPECT_EQ(m.points[0].x, 0);
    EXPECT_EQ(m.points[0].y, m.ascender);

    // At 32 ppem everything doubles, and a reference's transform applies.
    FTFFont referenced = fontWith({glyph, FTFGlyphRecords().reference(0, 0x11, {32, 100}).bytes()});
    Loaded r = load(referenced, 1, 32);
    ASSERT_EQ(r.error, 0);
    // Reference scales have 6 fractional bits, so 32 means one half. Point 0 becomes 512 / 2 + 100
    // = 356 units, doubled to 712 at 32 ppem.
    EXPECT_EQ(r.points[0].x, 2 * (512 / 2 + 100));
    // Height 1024 only doubles, showing that this transform leaves y alone.
    EXPECT_EQ(r.points[1].y, r.ascender - 2048);
}

TEST(FTFModule, AnchoredOffsetsScaleByTheComponentsScale) {
    // Glyph 1 shows glyph 0 at twice its offset scale.
    FTFFont font = fontWith({anchoredPair(0), FTFGlyphRecords().reference(0, 0x40, {128}).bytes()});
    Loaded plain = load(font, 0, 16);
    Loaded scaled = load(font, 1, 16);
    ASSERT_EQ(plain.error, 0);
    ASSERT_EQ(scaled.error, 0);
    EXPECT_EQ(plain.points[0].x, 100);
    EXPECT_EQ(plain.points[1].x, 140);
    EXPECT_EQ(plain.points[1].y, plain.points[0].y - 40);
    EXPECT_EQ(scaled.points[0].x, 100);
    // The scale 128 / 64 = 2 applies to the offset and not to the anchor: 100 + 2 * 40 = 180.
    EXPECT_EQ(scaled.points[1].x, 180);
}

// Each axis has its own mode byte. Bit 0x80 centres a point in its pixel (100 becomes 96) and 0x40
// does so for anchors only. The tag can pick a finer rule: tag bit 1 enables the code in x bits
// 0x38, tag bit 2 the code in y bits 0x07. Code 6 rounds to the nearest pixel edge (100 becomes
// 128, -40 becomes -64), code 5 centres, and the other codes tried here change nothing. In the
// last case rounding wins although 0x80 and 0x40 are set too.
TEST(FTFModule, SnapPointFollowsTheAxisModesAndTheGoverningTag) {
    struct Case {
        bool anchor;
        FT_Byte xMode, yMode, tag;
        FTF_Point in, out;
    };
    const Case cases[] = {
        {false, 0x00, 0x00, 3, {100, 100}, {100, 100}}, {false, 0x80, 0x00, 0, {100, 100}, {96, 100}},
        {false, 0x00, 0x80, 0, {100, -10}, {100, -32}}, {false, 0x40, 0x40, 3, {100, 100}, {100, 100}},
        {true, 0x40, 0x40, 0, {100, 100}, {96, 96}},    {false, 0x30, 0x00, 1, {100, 100}, {128, 100}},
        {false, 0x30, 0x00, 2, {100, 100}, {100, 100}}, {false, 0x28, 0x00, 1, {100, 100}, {96, 100}},
        {false, 0x38, 0x00, 1, {100, 100}, {100, 100}}, {false, 0x10, 0x00, 1, {100, 100}, {100, 100}},
        {false, 0x00, 0x06, 2, {-40, -40}, {-40, -64}}, {false, 0x00, 0x06, 1, {-40, -40}, {-40, -40}},
        {false, 0x00, 0x05, 2, {0, 0}, {0, 32}},        {false, 0x00, 0x02, 2, {0, 10}, {0, 10}},
        {true, 0xF0, 0xC6, 3, {100, 100}, {128, 128}},
    };
    for (const Case& c : cases) {
        FTF_Point p = c.in;
        ftf_snap_point(c.anchor, c.xMode, c.yMode, c.tag, &p);
        EXPECT_EQ(p.x, c.out.x) << std::hex << int{c.xMode} << " " << int{c.yMode} << " tag " << int{c.tag};
        EXPECT_EQ(p.y, c.out.y) << std::hex << int{c.xMode} << " " << int{c.yMode} << " tag " << int{c.tag};
    }
}

TEST(FTFModule, GridModesComeFromThePpemTableAndTheGlyphsOverride) {
    struct Case {
        const char* name;
        // One byte per glyph. The low bits hold the largest ppem at which it applies, inclusive
        // (0x0C is 12); 0x80 selects y and 0x40 selects x. While it applies, the other axis is
        // left unsnapped: at 12 ppem x is 75 and 105, remainders 11 and 41, and y is 640 - 75 =
        // 565 and 640 - 105 = 535, remainders 53 and 23.
        std::vector<uint8_t> overrides;
        unsigned ppem;
        // Per emitted point of the anchored pair: the 26.6 remainders.
        long x0, y0, x1, y1;
    };
    // Modes: 0x80 (centre everything) from 12 down, 0x40 (centre anchors) at 13, none from 14 on. The
    // anchor (tag 3) sits at font (100, 100); its points at offsets 0 and 40.
    const Case cases[] = {
        {"centre all", {}, 12, 0, 0, 0, 0},
        {"below the first ppem", {}, 8, 0, 0, 0, 0},
        {"centre anchors", {}, 13, 32, 32, 0, 63},
        {"no snapping", {}, 14, 50, 0, 10, 0},
        {"above the last ppem", {}, 40, 0, 0, 0, 0},
        {"y override at its threshold", {0x8C}, 12, 11, 0, 41, 0},
        {"y override above its threshold", {0x8C}, 13, 32, 32, 0, 63},
        {"x override at its threshold", {0x4C}, 12, 0, 53, 0, 23},
        {"x override above its threshold", {0x4C}, 13, 32, 32, 0, 63},
        {"override with neither bit", {0x0C}, 12, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        FTFFont font = fontWith({anchoredPair()});
        font.firstPpem = 12;
        font.lastPpem = 14;
        font.ppemModes = {0x80, 0x40, 0x00};
        font.overrides = c.overrides;
        // Puts the only snapping mode last, so zero remainders at 40 ppem prove that sizes past
        // the range use the last entry. Unsnapped, x would be 250, remainder 58.
        if (std::string(c.name) == "above the last ppem") font.ppemModes = {0x00, 0x00, 0x80};
        Loaded l = load(font, 0, c.ppem);
        ASSERT_EQ(l.error, 0) << c.name;
        ASSERT_EQ(l.points.size(), 2u);
        // Checked by absolute x, so the remainders in this case's row are not read. The second
        // point, 122.5, comes out as 122.
        if (std::string(c.name) == "no snapping") {
            // 14 ppem: the anchor lands at 100 * 14 / 16 = 87.5 (26.6), offsets at 0 and 35.
            EXPECT_EQ(l.points[0].x, 87) << c.name;
            EXPECT_EQ(l.points[1].x, 87 + 35) << c.name;
            continue;
        }
        EXPECT_EQ(mod64(l.points[0].x), c.x0) << c.name;
        EXPECT_EQ(mod64(l.points[0].y), c.y0) << c.name;
        EXPECT_EQ(mod64(l.points[1].x), c.x1) << c.name;
        EXPECT_EQ(mod64(l.points[1].y), c.y1) << c.name;
    }
}

TEST(FTFModule, UnscaledLoadsStayInFontUnitsWithoutSnapping) {
    FTFFont font = fontWith({anchoredPair()});
    // A snapping mode is set on purpose: coordinates that come back exact show it was skipped, as
    // was the 12 ppem size, which would have put x at 75.
    font.ppemModes = {0x80};
    Loaded l = load(font, 0, 12, FT_LOAD_NO_SCALE);
    ASSERT_EQ(l.error, 0);
    // ppem = 1024 / 64 = 16, so the 26.6 results are font units, y measured up from the ascender 800.
    EXPECT_EQ(l.points[0].x, 100);
    EXPECT_EQ(l.points[0].y, 800 - 100);
    EXPECT_EQ(l.points[1].x, 140);
    EXPECT_EQ(l.points[1].y, 800 - 140);
    EXPECT_EQ(l.metrics.horiAdvance, 512);
}

TEST(FTFModule, HiddenComponentsVanishAndReversedOnesRunBackwards) {
    std::string square =
        FTFGlyphRecords().outline({}, {{0, 0, 1}, {64, 0, 1}, {64, 64, 1}, {0, 64, 0x81}}).bytes();
    // Glyph 1: glyph 0 hidden (s = 0), then glyph 0 reversed.
    std::string glyph1 =
        FTFGlyphRecords().reference(0, 0x40, {0}).reference(0, 0, {}, {Edit{0, true}}).bytes();
    Loaded l = load(fontWith({square, glyph1}), 1, 16);
    ASSERT_EQ(l.error, 0);
    // Four points rather than eight, because the hidden reference contributes none.
    ASSERT_EQ(l.points.size(), 4u);
    std::vector<FT_Pos> x;
    for (const FT_Vector& p : l.points) x.push_back(p.x);
    EXPECT_EQ(x, (std::vector<FT_Pos>{0, 64, 64, 0}));
    // The x sequence reads the same in both directions, so only y proves the reversal: the run now
    // starts at (0, 64) and ends at (0, 0).
    EXPECT_EQ(l.points[0].y, l.ascender - 64);
    EXPECT_EQ(l.points[3].y, l.ascender);
    // Each point keeps its own tag: the contour end moves to the start of the reversed run.
    EXPECT_EQ(l.contours, (std::vector<short>{0, 3}));
}

TEST(FTFModule, GlyphsBecomeOutlinesWithFreeTypesMetrics) {
    // A square from 2 to 10 px across and 2 to 12 px up at 16 ppem, where the ascender is 13 px.
    std::string square =
        FTFGlyphRecords().outline({}, {{128, 64, 1}, {640, 64, 1}, {640, 704, 1}, {128, 704, 0x81}}).bytes();
    FTFFont font = fontWith({square, ""});
    font.glyphs[1].advance = 256;
    FreeTypeFace face(font.build());
    ASSERT_EQ(face.error(), 0);
    face.setPixelSize(16);
    FT_Glyph glyph;
    FT_Glyph_Metrics metrics;
    ASSERT_EQ(ftf_load_glyph(face.face(), 0, FT_LOAD_DEFAULT, &glyph, &metrics), 0);
    EXPECT_EQ(metrics.horiBearingX, 2 * 64);
    EXPECT_EQ(metrics.horiBearingY, 12 * 64);
    EXPECT_EQ(metrics.width, 8 * 64);
    EXPECT_EQ(metrics.height, 10 * 64);
    EXPECT_EQ(metrics.horiAdvance, 8 * 64);
    // The final 1 makes FreeType destroy the outline glyph and store the bitmap in its place, so
    // one FT_Done_Glyph below is enough.
    ASSERT_EQ(FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1), 0);
    auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
    EXPECT_EQ(bitmap->left, 2);
    EXPECT_EQ(bitmap->top, 12);
    EXPECT_EQ(bitmap->bitmap.width, 8u);
    EXPECT_EQ(bitmap->bitmap.rows, 10u);
    // The square's edges fall on pixel boundaries, so even the corner pixel is fully covered.
    EXPECT_EQ(bitmap->bitmap.buffer[0], 255);
    FT_Done_Glyph(glyph);

    // A glyph without records still advances by its scaled width.
    ASSERT_EQ(ftf_load_glyph(face.face(), 1, FT_LOAD_DEFAULT, &glyph, &metrics), 0);
    EXPECT_EQ(metrics.width, 0);
    EXPECT_EQ(metrics.horiAdvance, 4 * 64);
    FT_Done_Glyph(glyph);

    // The font has glyphs 0 and 1, so index 2 is the first one out of range. The output pointer
    // must be reset, since it still holds the glyph freed above.
    EXPECT_EQ(ftf_load_glyph(face.face(), 2, FT_LOAD_DEFAULT, &glyph, &metrics), FT_Err_Invalid_Argument);
    EXPECT_EQ(glyph, nullptr);
}

TEST(FTFModule, UnhintedMetricsKeepTheirFractions) {
    std::string glyph = FTFGlyphRecords().outline({}, {{10, 10, 1}, {100, 10, 1}, {100, 100, 0x81}}).bytes();
    FTFFont font = fontWith({glyph});
    font.glyphs[0].advance = 500;
    Loaded hinted = load(font, 0, 16);
    Loaded unhinted = load(font, 0, 16, FT_LOAD_NO_HINTING);
    ASSERT_EQ(hinted.error, 0);
    ASSERT_EQ(unhinted.error, 0);
    EXPECT_EQ(unhinted.metrics.horiBearingX, 10);
    EXPECT_EQ(unhinted.metrics.width, 90);
    EXPECT_EQ(unhinted.metrics.horiAdvance, 500);
    // With hinting, the box grows outward to whole pixels: 10 goes down to 0 and 100 up to 128.
    // The advance is rounded to the nearest pixel, 500 to 512.
    EXPECT_EQ(hinted.metrics.horiBearingX, 0);
    EXPECT_EQ(hinted.metrics.width, 128);
    EXPECT_EQ(hinted.metrics.horiAdvance, 512);
}

TEST(FTFModule, OutlinesBeyondWhatFreeTypeCanDrawAreRefused) {
    // Scaled up 512 times, a point lands far beyond the 32767 pixels FreeType can draw.
    std::string big = FTFGlyphRecords().outline({}, {{32000, 0, 0x81}}).bytes();
    FTFFont font = fontWith({big, FTFGlyphRecords().reference(0, 0x01, {32767}).bytes()});
    // The reason for the refusal is printed to standard output, so the capture has to surround the
    // load.
    testing::internal::CaptureStdout();
    // 32000 * 32767 / 64 is about 16.4 million units, or roughly 4 million pixels at 255 ppem.
    Loaded l = load(font, 1, 255);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(l.error, FT_Err_Invalid_Outline);
    EXPECT_NE(output.find("outside the drawable range"), std::string::npos) << output;
}
