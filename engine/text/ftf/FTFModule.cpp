/*
 * Engages faces whose 'head' table names the format, and builds a 26.6 outline for one glyph at a
 * time. The face hook parses the header into an FTF_FaceData hung on the face's generic slot, and
 * the flag it sets is what the other calls test. For a glyph, the glyph hook must first store the
 * glyph table's length in the loader. Reading the glyph then decodes it to components, scales
 * them, snaps them to the grid and joins them into the loader's points, tags and contour ends.
 * That order matters because points tied to anchors stay offsets until the last step.
 */
#include "text/ftf/FTFModule.h"

#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>

#include "base/Log.h"

namespace fern {

namespace {

const FTF_ModuleInterface kModuleInterface = {ftf_face_init, ftf_glyph_init};

// The format multiplies these in 32 bits.
int64_t wrap32(int64_t v) {
    // Keeps the low 32 bits and reads them as signed, so 0x80000000 becomes -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// An outline point beyond this (26.6) could not be rendered by FreeType anyway.
constexpr int64_t kMaxCoordinate = int64_t{0x7FFF} << 6;
// Contour ends are stored as short, so the last point index has to fit in one.
constexpr size_t kMaxOutlinePoints = 0x7FFF;

// Big-endian reads over a whole table; a read past its end is a stream error.
class TableReader {
public:
    explicit TableReader(const std::vector<FT_Byte>& bytes)
        : _p(bytes.data()), _end(bytes.data() + bytes.size()) {}

    // Like the other reads here, this one leaves the position alone when it fails. The length test
    // comes before the copy.
    bool bytes(size_t n, std::vector<FT_Byte>& out) {
        if (static_cast<size_t>(_end - _p) < n) return false;
        out.assign(_p, _p + n);
        _p += n;
        return true;
    }
    bool u8(FT_Byte& v) {
        if (_p == _end) return false;
        v = *_p++;
        return true;
    }
    bool u16(FT_UShort& v) {
        if (_end - _p < 2) return false;
        v = static_cast<FT_UShort>(_p[0] << 8 | _p[1]);
        _p += 2;
        return true;
    }
    bool s16(FT_Short& v) {
        FT_UShort u;
        if (!u16(u)) return false;
        v = static_cast<FT_Short>(u);
        return true;
    }
    // Each byte is widened before its shift, so a top byte of 0x80 or more doesn't reach the sign
    // bit of an int.
    bool u32(FT_ULong& v) {
        if (_end - _p < 4) return false;
        v = FT_ULong{_p[0]} << 24 | FT_ULong{_p[1]} << 16 | FT_ULong{_p[2]} << 8 | _p[3];
        _p += 4;
        return true;
    }

private:
    const FT_Byte* _p;
    const FT_Byte* _end;
};

// With a null buffer FreeType only reports the table's length; the second call fills the buffer
// sized from it. An empty table stops before that call and leaves the reader nothing to read.
FT_Error loadTable(FT_Face face, FT_ULong tag, std::vector<FT_Byte>& bytes) {
    FT_ULong length = 0;
    if (FT_Error error = FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length)) return error;
    bytes.resize(length);
    if (length == 0) return FT_Err_Ok;
    return FT_Load_Sfnt_Table(face, tag, 0, bytes.data(), &length);
}

// Fields are read in stored order, since the two arrays have lengths given by fields before them.
// The caller checks version, units and shift afterwards.
FT_Error readHeader(FT_Face face, FTF_FaceData& data) {
    std::vector<FT_Byte> table;
    if (FT_Error error = loadTable(face, FTF_TAG_HEADER, table)) return error;
    TableReader r(table);
    FT_Byte sizes;
    if (!r.u32(data.version) || !r.u32(data.glyphCount) || !r.u16(data.units) || !r.u8(data.shift) ||
        !r.u8(sizes) || !r.s16(data.originX) || !r.s16(data.originY) || !r.u8(data.firstPpem) ||
        !r.u8(data.lastPpem)) {
        return FT_Err_Invalid_Stream_Read;
    }
    // This has to precede the mode array, whose length is the difference plus one: a range of
    // 9..12 reads 4 modes.
    if (data.lastPpem < data.firstPpem) {
        log("ftf: the header's ppem range %u..%u is empty", unsigned{data.firstPpem},
            unsigned{data.lastPpem});
        return FT_Err_Invalid_Table;
    }
    if (!r.bytes(size_t{data.lastPpem} - data.firstPpem + 1, data.ppemModes) || !r.u32(data.overrideCount)) {
        return FT_Err_Invalid_Stream_Read;
    }
    // The first glyph and the override bytes are present only when the count is not zero.
    if (data.overrideCount != 0 &&
        (!r.u32(data.firstOverriddenGlyph) || !r.bytes(data.overrideCount, data.overrides))) {
        return FT_Err_Invalid_Stream_Read;
    }
    // One byte holds both sizes: 0x12 means one-byte matrix values and two-byte coordinates.
    data.matrixValueSize = sizes >> 4;
    data.coordinateSize = sizes & 0x0F;
    data.lastOverriddenGlyph = data.firstOverriddenGlyph + data.overrideCount - 1;
    return FT_Err_Ok;
}

// Sizes outside the header's range use the mode of the nearest end, so the index stays inside
// ppemModes.
FT_Byte ppemMode(const FTF_FaceData& data, FT_UInt ppem) {
    const FT_UInt clamped = std::clamp<FT_UInt>(ppem, data.firstPpem, data.lastPpem);
    return data.ppemModes[clamped - data.firstPpem];
}

// Scales one component's points to 26.6 pixels in place.
void scaleComponent(const FTF_FaceData& data, FTF_Component& c, int64_t xPpem, int64_t yPpem,
                    int64_t ascender) {
    // Matrix values are 26.6, so 64 means 1. At 16 ppem px is 1024 and an a of 64 gives 1024; with
    // a shift of 11, a stored x of 1024 becomes 1024 * 1024 >> 11 = 512, which is 8 pixels.
    const int64_t px = 64 * xPpem;
    const int64_t py = 64 * yPpem;
    const int shift = data.shift;
    const FTF_Transform& t = c.transform;
    const int64_t a = ftf_wrap_mul(t.a, px) >> 6;
    // Stored y runs downwards from the ascender while the outline has y up, hence the negated
    // factor for everything that feeds y.
    const int64_t b = ftf_wrap_mul(t.b, -py) >> 6;
    const int64_t cc = ftf_wrap_mul(t.c, px) >> 6;
    const int64_t d = ftf_wrap_mul(t.d, -py) >> 6;
    const int64_t e = ftf_wrap_add(wrap32(px * data.originX), ftf_wrap_mul(t.e, px) >> 6);
    // The ascender is shifted up here because the sum is shifted down again at the end. With no
    // origin offset or translation, a stored y of 0 lands exactly on the ascender.
    const int64_t f =
        ftf_wrap_add(ftf_wrap_add(ftf_wrap_mul(ascender, int64_t{1} << shift), wrap32(-py * data.originY)),
                     ftf_wrap_mul(t.f, -py) >> 6);
    // With anchors, only they take the full transform. Without them, each point is a position of
    // its own and takes it too.
    const size_t affineCount = c.anchorCount > 0 ? c.anchorCount : c.points.size();
    for (size_t i = 0; i < c.points.size(); ++i) {
        FTF_Point& p = c.points[i];
        if (i < affineCount) {
            const int64_t x =
                ftf_wrap_add(ftf_wrap_add(ftf_wrap_mul(a, p.x), ftf_wrap_mul(cc, p.y)), e) >> shift;
            const int64_t y =
                ftf_wrap_add(ftf_wrap_add(ftf_wrap_mul(b, p.x), ftf_wrap_mul(d, p.y)), f) >> shift;
            p = {x, y};
        } else {
            // Points after the anchors are offsets from an anchor, so they are scaled by s alone.
            // Adding the translation here would count it twice once the anchor is added in
            // emitComponents.
            p = {ftf_wrap_mul(ftf_wrap_mul(t.s, xPpem), p.x) >> shift,
                 ftf_wrap_mul(ftf_wrap_mul(t.s, -yPpem), p.y) >> shift};
        }
    }
}

// The advances are asked for in font units and scaled here: 1024 units of a 2048 em at 16 ppem
// give 512, or 8 pixels. A face without vertical metrics uses ascender minus descender as its
// vertical advance, and a zero em gives zero advances instead of a division by zero.
void setPhantomPoints(FTF_GlyphLoader& loader, int64_t xPpem, int64_t yPpem) {
    FT_Face face = loader.face;
    FT_Fixed advance = 0;
    FT_Get_Advance(face, loader.glyphIndex, FT_LOAD_NO_SCALE, &advance);
    FT_Fixed verticalAdvance = face->ascender - face->descender;
    if (FT_HAS_VERTICAL(face)) {
        FT_Get_Advance(face, loader.glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_VERTICAL_LAYOUT, &verticalAdvance);
    }
    const int64_t unitsPerEm = face->units_per_EM;
    loader.phantomPoints[0] = {0, 0};
    loader.phantomPoints[1] = {unitsPerEm ? static_cast<int32_t>(64 * xPpem * advance / unitsPerEm) : 0, 0};
    loader.phantomPoints[2] = {0, 0};
    loader.phantomPoints[3] = {0, unitsPerEm ? -(yPpem * verticalAdvance * 64) / unitsPerEm : 0};
}

// The modes come from the ppem of each axis, unless the glyph has an override whose threshold is
// not exceeded. Components without anchors are left as scaled.
void snapComponents(const FTF_FaceData& data, FTF_ComponentList& list, FT_UInt glyphIndex, FT_UInt xPpem,
                    FT_UInt yPpem) {
    FT_Byte xMode = ppemMode(data, xPpem);
    FT_Byte yMode = ppemMode(data, yPpem);
    if (data.overrideCount != 0 && glyphIndex >= data.firstOverriddenGlyph &&
        glyphIndex - data.firstOverriddenGlyph < data.overrideCount) {
        // The low six bits are a ppem limit and the top bits pick the axis it is compared with.
        // For 0x8C the limit is 12, so at a yPpem of 11 x is left alone and mode 5 centres y where
        // the tag allows it.
        const FT_Byte h = data.overrides[glyphIndex - data.firstOverriddenGlyph];
        const FT_UInt threshold = h & 0x3F;
        if (h & 0x80) {
            if (yPpem <= threshold) {
                xMode = 0;
                yMode = 5;
            }
        } else if (h & 0x40) {
            if (xPpem <= threshold) {
                xMode = 0x28;
                yMode = 0;
            }
        }
    }
    for (FTF_Component& c : list) {
        if (c.anchorCount == 0) continue;
        // Each anchor is snapped by its own tag.
        for (unsigned k = 0; k < c.anchorCount; ++k)
            ftf_snap_point(true, xMode, yMode, c.tags[k], &c.points[k]);
        // An offset is snapped by the tag of its anchor, not its own, so points sharing an anchor
        // follow the same rule.
        for (unsigned j = 0; j < c.pointCount; ++j) {
            ftf_snap_point(false, xMode, yMode, c.tags[c.anchorIndices[j]], &c.points[c.anchorCount + j]);
        }
    }
}

// Appends to the loader's arrays, so contour ends count from the start of the whole glyph. A zero
// s or an empty component draws nothing.
FT_Error emitComponents(FTF_GlyphLoader& loader, const FTF_ComponentList& list) {
    for (const FTF_Component& c : list) {
        if (c.transform.s == 0 || c.pointCount == 0) continue;
        if (loader.points.size() + c.pointCount > kMaxOutlinePoints) return FT_Err_Array_Too_Large;
        const unsigned a = c.anchorCount;
        for (unsigned k = 0; k < c.pointCount; ++k) {
            // Reversing changes the visiting order and so the contour's direction; the point's tag
            // and anchor are looked up with the same j.
            const unsigned j = c.reverse ? c.pointCount - 1 - k : k;
            FTF_Point p = c.points[a + j];
            if (a > 0) {
                // Anchor and offset are joined only now, after both were scaled and snapped
                // separately.
                const FTF_Point& anchor = c.points[c.anchorIndices[j]];
                p = {ftf_wrap_add(p.x, anchor.x), ftf_wrap_add(p.y, anchor.y)};
            }
            if (p.x < -kMaxCoordinate || p.x > kMaxCoordinate || p.y < -kMaxCoordinate ||
                p.y > kMaxCoordinate) {
                log("ftf: glyph %u has a point outside the drawable range", loader.glyphIndex);
                return FT_Err_Invalid_Outline;
            }
            FT_Byte tag = c.tags[a + j];
            // The last point visited closes a contour whatever its tag says, so no contour runs on
            // into the next component.
            if (k == c.pointCount - 1) tag |= 0x80;
            loader.points.push_back({static_cast<FT_Pos>(p.x), static_cast<FT_Pos>(p.y)});
            loader.tags.push_back(static_cast<char>(tag & 3));
            if (tag & 0x80) loader.contours.push_back(static_cast<short>(loader.points.size() - 1));
        }
    }
    return FT_Err_Ok;
}

}  // namespace

// The two 16.16 numbers are the module's own version, 1.0, and the FreeType version it requires,
// 2.0. There is no constructor, destructor or interface lookup, so the hooks are reached through
// the interface pointer.
const FT_Module_Class ftf_module_class = {
    0,
    // FreeType's base module record: its class, library and memory.
    3 * sizeof(void*),
    "ftf",
    0x10000,
    0x20000,
    &kModuleInterface,
    nullptr,
    nullptr,
    nullptr,
};

// The flag is tested before the cast because another user of the face may own its generic data.
FTF_FaceData* ftf_face_data(FT_Face face) {
    if (!face || !(face->face_flags & FTF_FACE_FLAG)) return nullptr;
    return static_cast<FTF_FaceData*>(face->generic.data);
}

// Runs when FreeType destroys the face, including a face whose header was rejected after the data
// was attached.
void ftf_face_done(void* face) {
    auto* data = static_cast<FTF_FaceData*>(static_cast<FT_Face>(face)->generic.data);
    delete data;
}

FT_Error ftf_face_init(FT_Face face, FT_Int faceIndex, FT_Int parameterCount, FT_Parameter* parameters) {
    auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    // A face of another format is not an error: it returns success with nothing attached.
    if (!head || static_cast<FT_UShort>(head->Glyph_Data_Format) != FTF_GLYPH_DATA_FORMAT) return FT_Err_Ok;
    // The generic slot holds one owner's data, so a slot that already has a finalizer is not
    // overwritten.
    if (face->generic.finalizer) return FT_Err_Too_Many_Extensions;

    auto* data = new FTF_FaceData();
    // Data and finalizer are attached before anything can fail, so the early returns below leave
    // the freeing to the face.
    face->generic.data = data;
    face->generic.finalizer = ftf_face_done;
    data->face = face;
    if (parameterCount > 0 && parameters) {
        // Taken by position, so the caller must put the location function first. If it is null,
        // the decoder treats glyphs as empty.
        data->getLocation = reinterpret_cast<FTF_LocationFunction>(parameters[0].data);
    }

    if (FT_Error error = readHeader(face, *data)) return error;
    // Scaling divides by the em with a right shift, so units must be exactly that power of two: a
    // shift of 11 needs 2048. A shift of 16 would not fit the 16-bit field.
    if (data->shift >= 16 || data->units != (1u << data->shift)) return FT_Err_Invalid_PPem;
    if (data->version != 0x00010000) return FT_Err_Invalid_Version;

    data->functions = {ftf_access_glyph_frame, ftf_forget_glyph_frame, ftf_read_glyph_header,
                       ftf_read_simple_glyph, ftf_read_composite_glyph};
    // Set only after the header has passed its checks, since ftf_face_data hands out the data on
    // the strength of this flag.
    face->face_flags |= FTF_FACE_FLAG;
    FT_ULong length = 0;
    FT_Error error = FT_Load_Sfnt_Table(face, FTF_TAG_GLYPHS, 0, nullptr, &length);
    data->glyphTableLength = length;
    return error;
}

FT_Error ftf_glyph_init(FTF_GlyphLoader* loader, FT_Size size, FT_GlyphSlot glyphSlot, FT_Int32 loadFlags) {
    if (!(loader->face->face_flags & FTF_FACE_FLAG)) return FT_Err_Ok;
    FT_ULong length = 0;
    // Only the length is fetched; the decoder checks each glyph's offset and length against it.
    if (FT_Error error = FT_Load_Sfnt_Table(loader->face, FTF_TAG_GLYPHS, 0, nullptr, &length)) return error;
    loader->glyphTableLength = length;
    return FT_Err_Ok;
}

FT_Error ftf_access_glyph_frame(FTF_GlyphLoader*, FT_UInt, FT_ULong, FT_UInt) {
    // The records are read when the glyph is decoded.
    return FT_Err_Ok;
}

void ftf_forget_glyph_frame(FTF_GlyphLoader*) {}

// Reads no glyph data. The box is the nominal em square standing on the descender: 2048 units with
// a descender of -400 give y from -400 to 1648.
FT_Error ftf_read_glyph_header(FTF_GlyphLoader* loader) {
    const FTF_FaceData* data = ftf_face_data(loader->face);
    const FT_Pos descender = loader->face->descender;
    const FT_Pos units = data ? data->units : 0;
    loader->contourCount = -2;
    loader->bbox = {0, descender, units, descender + units};
    return FT_Err_Ok;
}

// References between glyphs are resolved while ftf_read_simple_glyph decodes, so a separate
// composite path is refused.
FT_Error ftf_read_composite_glyph(FTF_GlyphLoader*) {
    return FT_Err_Invalid_Glyph_Format;
}

// Needs glyphTableLength from ftf_glyph_init. The loader's arrays receive points only in the last
// step, so a decoding error leaves them untouched.
FT_Error ftf_read_simple_glyph(FTF_GlyphLoader* loader) {
    const FTF_FaceData* data = ftf_face_data(loader->face);
    if (!data) return FT_Err_Invalid_Argument;
    FTF_DecodeContext context = ftf_decode_context(*data, loader->glyphTableLength, loader->glyphIndex);
    FTF_ComponentList list;
    if (FT_Error error = ftf_decode_glyph(context, list, FTF_Transform{}, loader->glyphIndex)) return error;

    FT_Face face = loader->face;
    const bool unscaled = loader->loadFlags & FT_LOAD_NO_SCALE;
    FT_UInt xPpem, yPpem;
    int64_t ascender;
    if (unscaled || !loader->size) {
        // This ppem makes 26.6 results equal font units: a 2048 em gives 32, and 64 * 32 / 2048 is
        // 1.
        xPpem = yPpem = face->units_per_EM >> 6;
        ascender = face->ascender;
    } else {
        xPpem = loader->size->metrics.x_ppem;
        yPpem = loader->size->metrics.y_ppem;
        // Rounded down to a whole pixel, 937 to 896, so the height that y is measured from lies on
        // the grid.
        ascender = loader->size->metrics.ascender & ~FT_Pos{63};
    }
    for (FTF_Component& c : list) scaleComponent(*data, c, xPpem, yPpem, ascender);
    setPhantomPoints(*loader, xPpem, yPpem);
    // Font units have no pixel grid to snap to.
    if (!unscaled) snapComponents(*data, list, loader->glyphIndex, xPpem, yPpem);
    return emitComponents(*loader, list);
}

void ftf_snap_point(bool isAnchor, FT_Byte xMode, FT_Byte yMode, FT_Byte tag, FTF_Point* point) {
    // Centring takes the middle of the pixel that holds the value and rounding takes the nearest
    // pixel edge: 70 centres to 96 and rounds to 64. Masking goes downwards for negatives too, so
    // -10 centres to -32.
    auto centre = [](int64_t v) { return (v & ~int64_t{63}) + 32; };
    auto round = [](int64_t v) { return ftf_wrap_add(v, 32) & ~int64_t{63}; };
    // The top two bits centre regardless of the tag: 2 applies to anchors and offsets, 1 to
    // anchors only. Otherwise the tag's bit for the axis and the mode's enable bit must both be
    // set, and methods 0 and 3 leave the value as it is.
    const int xCentring = xMode >> 6;
    if (xCentring == 2 || (isAnchor && xCentring == 1)) {
        point->x = centre(point->x);
    } else if ((tag & 1) && (xMode & 0x20)) {
        const int method = (xMode >> 3) & 3;
        if (method == 2) point->x = round(point->x);
        if (method == 1) point->x = centre(point->x);
    }
    // The same scheme for y, with the enable bit and method in the low three bits.
    const int yCentring = yMode >> 6;
    if (yCentring == 2 || (isAnchor && yCentring == 1)) {
        point->y = centre(point->y);
    } else if ((tag & 2) && (yMode & 0x04)) {
        const int method = yMode & 3;
        if (method == 2) point->y = round(point->y);
        if (method == 1) point->y = centre(point->y);
    }
}

}  // namespace fern
