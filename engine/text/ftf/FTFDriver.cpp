/*
 * Loads single glyphs through the engine's own FreeType module and returns each as a separate
 * outline glyph with its metrics. The calls have an order: the module is added to the library,
 * then a face is attached, and only then can its glyphs be loaded. Attaching hands the module
 * ftf_get_location, the callback that finds a glyph's bytes through the 'loca' table. For each
 * load, readGlyph drives the module's functions to fill an FTF_GlyphLoader, and ftf_load_glyph
 * copies its points, tags and contours into a new outline.
 */
#include "text/ftf/FTFDriver.h"

#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>

#include "text/ftf/FTFModule.h"

namespace fern {

namespace {

const FTF_ModuleInterface& moduleInterface() {
    // FreeType does not export the lookup of a module's interface; the engine knows its own module.
    return *static_cast<const FTF_ModuleInterface*>(ftf_module_class.module_interface);
}

// Positions are in 26.6 format, 64 units to a pixel, so clearing the low six bits rounds down, for
// negative values too: 100 becomes 64 and -10 becomes -64. Built on this, ceilPixel turns 100 into
// 128, and roundPixel turns 95 into 64 and 96 into 128.
FT_Pos floorPixel(FT_Pos v) {
    return v & ~FT_Pos{63};
}
FT_Pos ceilPixel(FT_Pos v) {
    return floorPixel(v + 63);
}
FT_Pos roundPixel(FT_Pos v) {
    return floorPixel(v + 32);
}

// A glyph without records still advances by its scaled 'hmtx' width.
void setEmptyGlyphPhantomPoints(FTF_GlyphLoader& loader) {
    // The advance is asked for in font units and scaled here: 1000 units at a scale of 0.5 become
    // 500, or about 7.8 pixels. If the lookup fails, the advance stays 0.
    FT_Fixed advance = 0;
    FT_Get_Advance(loader.face, loader.glyphIndex, FT_LOAD_NO_SCALE, &advance);
    if (!(loader.loadFlags & FT_LOAD_NO_SCALE))
        advance = FT_MulFix(advance, loader.face->size->metrics.x_scale);
    loader.phantomPoints[1] = {advance, 0};
}

// A length of 0 means a glyph with nothing to draw, such as a space, and still succeeds with an
// advance. Each later step runs only if the one before it succeeded, but the frame is given back
// in either case.
FT_Error readGlyph(FTF_GlyphLoader& loader, const FTF_FaceData& data) {
    FT_ULong length = 0;
    const FT_ULong offset = data.getLocation ? data.getLocation(loader.face, loader.glyphIndex, &length) : 0;
    if (length == 0) {
        setEmptyGlyphPhantomPoints(loader);
        return FT_Err_Ok;
    }
    const FTF_GlyphFunctions& f = data.functions;
    FT_Error error = f.accessGlyphFrame(&loader, loader.glyphIndex, offset, static_cast<FT_UInt>(length));
    if (!error) error = f.readGlyphHeader(&loader);
    if (!error)
        error = loader.contourCount == -2 ? f.readSimpleGlyph(&loader) : f.readCompositeGlyph(&loader);
    f.forgetGlyphFrame(&loader);
    return error;
}

// The metrics FreeType reports for a loaded outline: grid-fitted unless hinting is off.
void computeMetrics(const FTF_GlyphLoader& loader, FT_Outline& outline, FT_Glyph_Metrics* metrics) {
    FT_BBox box{};
    if (outline.n_points > 0) FT_Outline_Get_CBox(&outline, &box);
    FT_Pos advance = loader.phantomPoints[1].x - loader.phantomPoints[0].x;
    FT_Pos verticalAdvance = loader.phantomPoints[2].y - loader.phantomPoints[3].y;
    if (!(loader.loadFlags & (FT_LOAD_NO_HINTING | FT_LOAD_NO_SCALE))) {
        // The box is widened outwards to whole pixels so that it still covers the outline: x from
        // 70 to 300 becomes 64 to 320, a width of 4 pixels. The advances are rounded to the
        // nearest pixel instead.
        box = {floorPixel(box.xMin), floorPixel(box.yMin), ceilPixel(box.xMax), ceilPixel(box.yMax)};
        advance = roundPixel(advance);
        verticalAdvance = roundPixel(verticalAdvance);
    }
    metrics->width = box.xMax - box.xMin;
    metrics->height = box.yMax - box.yMin;
    metrics->horiBearingX = box.xMin;
    metrics->horiBearingY = box.yMax;
    metrics->horiAdvance = advance;
    metrics->vertBearingX = box.xMin - advance / 2;
    metrics->vertBearingY = (verticalAdvance - metrics->height) / 2;
    metrics->vertAdvance = verticalAdvance;
}

}  // namespace

FT_Error ftf_add_module(FT_Library library) {
    return FT_Add_Module(library, &ftf_module_class);
}

FT_Error ftf_attach_face(FT_Library library, FT_Face face) {
    // Without the module in this library the face is left unattached and that is no error here;
    // ftf_load_glyph later refuses a face that has no FTF data.
    if (!FT_Get_Module(library, ftf_module_class.module_name)) return FT_Err_Ok;
    FT_Parameter parameter{FTF_PARAM_TAG_FULL, reinterpret_cast<FT_Pointer>(&ftf_get_location)};
    return moduleInterface().faceInit(face, static_cast<FT_Int>(face->face_index), 1, &parameter);
}

// The length is set to 0 first, so every early return describes an empty glyph, which readGlyph
// accepts.
FT_ULong ftf_get_location(FT_Face face, FT_UInt glyphIndex, FT_ULong* length) {
    *length = 0;
    const FTF_FaceData* data = ftf_face_data(face);
    auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    if (!data || !head) return 0;
    const bool longOffsets = head->Index_To_Loc_Format != 0;
    const FT_ULong entrySize = longOffsets ? 4 : 2;
    FT_Byte bytes[8];
    FT_ULong size = 2 * entrySize;
    // An entry holds only where a glyph starts, so two neighbours are read and the second gives
    // the end. Short entries store half the offset: 0x0100 and 0x0140 mean bytes 512 to 640, a
    // length of 128.
    if (FT_Load_Sfnt_Table(face, TTAG_loca, static_cast<FT_Long>(glyphIndex * entrySize), bytes, &size))
        return 0;
    FT_ULong start, end;
    if (longOffsets) {
        start = FT_ULong{bytes[0]} << 24 | FT_ULong{bytes[1]} << 16 | FT_ULong{bytes[2]} << 8 | bytes[3];
        end = FT_ULong{bytes[4]} << 24 | FT_ULong{bytes[5]} << 16 | FT_ULong{bytes[6]} << 8 | bytes[7];
    } else {
        start = 2 * (FT_ULong{bytes[0]} << 8 | bytes[1]);
        end = 2 * (FT_ULong{bytes[2]} << 8 | bytes[3]);
    }
    // An end beyond the glyph table is cut back to it, while a start beyond it or a reversed pair
    // counts as an empty glyph.
    if (start > data->glyphTableLength || end < start) return 0;
    *length = std::min(end, data->glyphTableLength) - start;
    return start;
}

// On success the caller owns the glyph and frees it with FT_Done_Glyph; on an error *glyph is null
// and there is nothing to free. Scaled loading needs a size set on the face, because the scale is
// read from it.
FT_Error ftf_load_glyph(FT_Face face, FT_UInt glyphIndex, FT_Int32 loadFlags, FT_Glyph* glyph,
                        FT_Glyph_Metrics* metrics) {
    *glyph = nullptr;
    const FTF_FaceData* data = ftf_face_data(face);
    if (!data || glyphIndex >= static_cast<FT_ULong>(face->num_glyphs)) return FT_Err_Invalid_Argument;
    if (!(loadFlags & FT_LOAD_NO_SCALE) && !face->size) return FT_Err_Invalid_Size_Handle;

    FTF_GlyphLoader loader;
    loader.face = face;
    loader.size = (loadFlags & FT_LOAD_NO_SCALE) ? nullptr : face->size;
    loader.glyph = face->glyph;
    loader.loadFlags = loadFlags;
    loader.glyphIndex = glyphIndex;
    // The loader's fields have to be filled before this call, and the call has to come before
    // readGlyph, which works on the loader prepared here.
    if (FT_Error error = moduleInterface().glyphInit(&loader, loader.size, loader.glyph, loadFlags))
        return error;
    if (FT_Error error = readGlyph(loader, *data)) return error;

    FT_Library library = face->glyph->library;
    if (FT_Error error = FT_New_Glyph(library, FT_GLYPH_FORMAT_OUTLINE, glyph)) return error;
    auto* outlineGlyph = reinterpret_cast<FT_OutlineGlyph>(*glyph);
    FT_Outline& outline = outlineGlyph->outline;
    FT_Error error = FT_Outline_New(library, static_cast<FT_UInt>(loader.points.size()),
                                    static_cast<FT_Int>(loader.contours.size()), &outline);
    if (error) {
        FT_Done_Glyph(*glyph);
        *glyph = nullptr;
        return error;
    }
    // The outline's arrays were sized from the loader's point and contour counts, so the loader
    // must hold exactly one tag for each point.
    std::copy(loader.points.begin(), loader.points.end(), outline.points);
    std::copy(loader.tags.begin(), loader.tags.end(), outline.tags);
    std::copy(loader.contours.begin(), loader.contours.end(), outline.contours);
    computeMetrics(loader, outline, metrics);
    // Glyph advances are 16.16.
    outlineGlyph->root.advance = {metrics->horiAdvance * 1024, 0};
    return FT_Err_Ok;
}

}  // namespace fern
