// The engine's own glyph format: any font either fails to open, or opens and loads each glyph as a
// well-formed outline or a clean error, at a few sizes, unscaled, rendered and stroked.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "text/ftf/FTFDriver.h"
#include "text/ftf/FTFModule.h"

namespace {

// Built on the first call and reused for every later input. The module is registered before the
// library is handed out, so no face is opened without it.
FT_Library library() {
    static FT_Library shared = [] {
        FT_Library l = nullptr;
        fern_fuzz::check(FT_Init_FreeType(&l) == 0, "FreeType starts");
        fern_fuzz::check(fern::ftf_add_module(l) == 0, "the module registers");
        return l;
    }();
    return shared;
}

// The radius is in 26.6 fixed point, so 64 is one pixel. The miter limit of 0 has no effect with
// round joins.
FT_Stroker stroker() {
    static FT_Stroker shared = [] {
        FT_Stroker s = nullptr;
        fern_fuzz::check(FT_Stroker_New(library(), &s) == 0, "a stroker");
        FT_Stroker_Set(s, 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        return s;
    }();
    return shared;
}

// Glyphs this large are legal but only cost memory to render here.
constexpr FT_Pos kMaxRenderedExtent = 512 * 64;

void exercise(FT_Face face, FT_UInt index, FT_Int32 flags, bool render) {
    FT_Glyph glyph = nullptr;
    FT_Glyph_Metrics metrics;
    // Non-zero means an error, in which case nothing may be left for the caller to free.
    if (fern::ftf_load_glyph(face, index, flags, &glyph, &metrics)) {
        fern_fuzz::check(glyph == nullptr, "a failed load leaves no glyph");
        return;
    }
    FT_Outline& outline = reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
    fern_fuzz::check(FT_Outline_Check(&outline) == 0, "the outline is well formed");
    // Stays all zero for an outline without points, which then counts as small.
    FT_BBox box{};
    if (outline.n_points > 0) FT_Outline_Get_CBox(&outline, &box);
    // Distance from the origin is limited as well as extent: a box 10 pixels wide but 600 pixels
    // out reaches 38400, over the limit of 32768, and is not rendered.
    const bool small = box.xMax - box.xMin < kMaxRenderedExtent && box.yMax - box.yMin < kMaxRenderedExtent &&
                       std::max({-box.xMin, box.xMax, -box.yMin, box.yMax}) < kMaxRenderedExtent;
    if (render && small) {
        // Stroking replaces and frees the glyph it is given, so it works on a copy and the
        // original remains for the plain rendering.
        FT_Glyph stroked = glyph;
        if (FT_Glyph_Copy(glyph, &stroked) == 0) {
            if (FT_Glyph_StrokeBorder(&stroked, stroker(), false, true) == 0) {
                FT_Glyph_To_Bitmap(&stroked, FT_RENDER_MODE_NORMAL, nullptr, 1);
            }
            FT_Done_Glyph(stroked);
        }
        // On success the bitmap replaces the outline glyph, which is freed, so the outline
        // reference must not be used after this. On failure the pointer is unchanged; either way
        // one release follows.
        FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1);
    }
    FT_Done_Glyph(glyph);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FT_Face face;
    // FreeType reads from this buffer without copying it, so the face must be closed before the
    // input goes away.
    if (FT_New_Memory_Face(library(), data, static_cast<FT_Long>(size), 0, &face)) return 0;
    if (fern::ftf_attach_face(library(), face) == 0 && fern::ftf_face_data(face)) {
        const FT_UInt glyphs = static_cast<FT_UInt>(std::min<FT_Long>(face->num_glyphs, 8));
        for (FT_UInt ppem : {9u, 16u}) {
            if (FT_Set_Pixel_Sizes(face, 0, ppem)) continue;
            for (FT_UInt g = 0; g < glyphs; ++g) {
                exercise(face, g, FT_LOAD_DEFAULT, true);
                exercise(face, g, FT_LOAD_NO_HINTING, false);
            }
        }
        // Unscaled outlines are in font units and do not depend on the pixel size, so one pass
        // outside the size loop is enough.
        for (FT_UInt g = 0; g < glyphs; ++g) exercise(face, g, FT_LOAD_NO_SCALE, false);
    }
    FT_Done_Face(face);
    return 0;
}
