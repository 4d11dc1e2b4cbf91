#pragma once

// The engine's own outline format: a TrueType container whose 'head' glyph data format is 0x4654,
// with a header table 'FTFH' and glyph records in 'FTFG' located through 'loca'. This half reads the
// tables and decodes one glyph into components in font units; FTFModule turns them into outlines.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

namespace fern {

constexpr FT_UShort FTF_GLYPH_DATA_FORMAT = 0x4654;
constexpr FT_ULong FTF_TAG_HEADER = FT_MAKE_TAG('F', 'T', 'F', 'H');
constexpr FT_ULong FTF_TAG_GLYPHS = FT_MAKE_TAG('F', 'T', 'F', 'G');

// 26.6 fixed point for a, b, c, d and s (64 is 1.0); e and f are coordinate units times 64.
struct FTF_Transform {
    int64_t a = 64;
    int64_t b = 0;
    int64_t c = 0;
    int64_t d = 64;
    int64_t e = 0;
    int64_t f = 0;
    int64_t s = 64;
};

struct FTF_Point {
    int64_t x = 0;
    int64_t y = 0;
};

// Anchors come first in tags and points; the P points after them are offsets from the anchor their
// index names when there are anchors, absolute otherwise.
struct FTF_Component {
    FTF_Transform transform;
    bool reverse = false;
    unsigned anchorCount = 0;
    unsigned pointCount = 0;
    std::vector<FT_Byte> anchorIndices;
    std::vector<FT_Byte> tags;
    std::vector<FTF_Point> points;
};

using FTF_ComponentList = std::vector<FTF_Component>;

struct FTF_GlyphLoader;

// The glyph-reading steps that an engaged face uses instead of the TrueType ones.
struct FTF_GlyphFunctions {
    FT_Error (*accessGlyphFrame)(FTF_GlyphLoader* loader, FT_UInt glyphIndex, FT_ULong offset,
                                 FT_UInt byteCount);
    void (*forgetGlyphFrame)(FTF_GlyphLoader* loader);
    FT_Error (*readGlyphHeader)(FTF_GlyphLoader* loader);
    FT_Error (*readSimpleGlyph)(FTF_GlyphLoader* loader);
    FT_Error (*readCompositeGlyph)(FTF_GlyphLoader* loader);
};

// Glyph index -> offset into 'FTFG', with the length in *length (0 for an empty or unplaceable glyph).
using FTF_LocationFunction = FT_ULong (*)(FT_Face face, FT_UInt glyphIndex, FT_ULong* length);

// Built from 'FTFH' when a face is opened; lives as long as the face.
struct FTF_FaceData {
    FT_Face face = nullptr;
    FT_ULong version = 0;
    FT_ULong glyphCount = 0;
    FT_UShort units = 0;
    FT_Byte shift = 0;
    FT_Byte matrixValueSize = 0;
    FT_Byte coordinateSize = 0;
    FT_Short originX = 0;
    FT_Short originY = 0;
    FT_Byte firstPpem = 0;
    FT_Byte lastPpem = 0;
    std::vector<FT_Byte> ppemModes;
    FT_ULong overrideCount = 0;
    FT_ULong firstOverriddenGlyph = 0;
    FT_ULong lastOverriddenGlyph = 0;
    std::vector<FT_Byte> overrides;
    FTF_LocationFunction getLocation = nullptr;
    // Length of 'FTFG': glyph locations are held inside it.
    FT_ULong glyphTableLength = 0;
    FTF_GlyphFunctions functions{};
};

// State of one glyph decode. Besides what the format needs, it carries the limits that keep a damaged
// font from recursing without end or growing without bound.
struct FTF_DecodeContext {
    const FTF_FaceData* faceData = nullptr;
    FT_ULong glyphTableLength = 0;
    FT_UInt glyphIndex = 0;
    // Glyphs whose references are being followed, outermost first.
    std::vector<FT_UInt> referenceChain;
    // Records, points and edit ops still allowed for this glyph.
    unsigned workLeft = 0;
};

// Products and sums of values from a damaged font can exceed 64 bits; they wrap instead of overflowing.
inline int64_t ftf_wrap_mul(int64_t x, int64_t y) {
    return static_cast<int64_t>(static_cast<uint64_t>(x) * static_cast<uint64_t>(y));
}
inline int64_t ftf_wrap_add(int64_t x, int64_t y) {
    return static_cast<int64_t>(static_cast<uint64_t>(x) + static_cast<uint64_t>(y));
}

constexpr unsigned FTF_MAX_REFERENCE_DEPTH = 16;
constexpr unsigned FTF_MAX_GLYPH_WORK = 0x7FFF;

// Starts a decode of glyph glyphIndex of the face that data describes.
FTF_DecodeContext ftf_decode_context(const FTF_FaceData& data, FT_ULong glyphTableLength, FT_UInt glyphIndex);

// Appends the glyph's components to list, placed by transform. On failure the list is emptied.
FT_Error ftf_decode_glyph(FTF_DecodeContext& context, FTF_ComponentList& list, const FTF_Transform& transform,
                          FT_UInt glyphIndex);

// Sizes the arrays for the component's anchor and point counts, zeroed.
FT_Error ftf_alloc_component_arrays(FTF_Component& component);
void ftf_free_components(FTF_ComponentList& list);

// m acts first, then t.
FTF_Transform ftf_compose(const FTF_Transform& m, const FTF_Transform& t);

}  // namespace fern
