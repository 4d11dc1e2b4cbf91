#pragma once

// The "ftf" module: engages a face of the engine's own format when it is opened, and turns a decoded
// glyph into an outline at the requested size, snapped to the pixel grid as the font asks.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <vector>

#include "text/ftf/FTFRecords.h"

namespace fern {

// Face flag that FreeType leaves unused; set on faces the module has engaged.
constexpr FT_Long FTF_FACE_FLAG = 0x80000000L;
// Tag of the face hook's parameter that carries the glyph-location function.
constexpr FT_ULong FTF_PARAM_TAG_FULL = FT_MAKE_TAG('f', 'u', 'l', 'l');

// One glyph load: what the loading asks for and the outline it builds, in 26.6 pixels with y up.
struct FTF_GlyphLoader {
    FT_Face face = nullptr;
    FT_Size size = nullptr;
    FT_GlyphSlot glyph = nullptr;
    FT_Int32 loadFlags = 0;
    FT_UInt glyphIndex = 0;
    // Set by the glyph hook: the glyph table the records are read from.
    FT_ULong glyphTableLength = 0;
    FT_Short contourCount = 0;
    FT_BBox bbox{};
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;
    // Origin, advance end, top and vertical advance end.
    FT_Vector phantomPoints[4]{};
};

// What the module offers the glyph loading: the face hook and the glyph hook.
struct FTF_ModuleInterface {
    FT_Error (*faceInit)(FT_Face face, FT_Int faceIndex, FT_Int parameterCount, FT_Parameter* parameters);
    FT_Error (*glyphInit)(FTF_GlyphLoader* loader, FT_Size size, FT_GlyphSlot glyphSlot, FT_Int32 loadFlags);
};

extern const FT_Module_Class ftf_module_class;

// For faces whose 'head' glyph data format is 0x4654: reads 'FTFH' into the face's data and installs
// the format's glyph functions. Other faces are left alone. The first parameter carries the
// glyph-location function.
FT_Error ftf_face_init(FT_Face face, FT_Int faceIndex, FT_Int parameterCount, FT_Parameter* parameters);
FT_Error ftf_glyph_init(FTF_GlyphLoader* loader, FT_Size size, FT_GlyphSlot glyphSlot, FT_Int32 loadFlags);

FT_Error ftf_access_glyph_frame(FTF_GlyphLoader* loader, FT_UInt glyphIndex, FT_ULong offset,
                                FT_UInt byteCount);
void ftf_forget_glyph_frame(FTF_GlyphLoader* loader);
FT_Error ftf_read_glyph_header(FTF_GlyphLoader* loader);
FT_Error ftf_read_simple_glyph(FTF_GlyphLoader* loader);
FT_Error ftf_read_composite_glyph(FTF_GlyphLoader* loader);

// Finaliser of the face's data; FreeType hands it the face.
void ftf_face_done(void* face);

// The face's data when the module engaged it, else null.
FTF_FaceData* ftf_face_data(FT_Face face);

// Grid-fits one scaled point (26.6) by the axis modes and the tag that governs it.
void ftf_snap_point(bool isAnchor, FT_Byte xMode, FT_Byte yMode, FT_Byte tag, FTF_Point* point);

}  // namespace fern
