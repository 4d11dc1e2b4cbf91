/*
 * Decodes a glyph's records into a flat list of components in stored units, each carrying the
 * transform that will place it. A record is either an outline, which becomes one component, or a
 * reference, which decodes another glyph and edits the components it yields. References recurse
 * through ftf_decode_glyph with one shared context, whose reference chain stops loops and
 * excessive depth and whose work budget limits records, points and edits across the whole tree. An
 * error at any level travels up to the first call, and the list passed to a failing call is
 * emptied.
 */
#include "text/ftf/FTFRecords.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>

#include "base/Log.h"

namespace fern {

namespace {

// A 26.6 product in which 64 is 1: 96 * 32 >> 6 is 48, that is 1.5 times 0.5 giving 0.75.
int64_t fixMul(int64_t x, int64_t y) {
    return ftf_wrap_mul(x, y) >> 6;
}

// Reads one glyph's bytes; every read is checked against their end.
class RecordReader {
public:
    // Borrows the bytes, so the buffer must outlive the reader.
    RecordReader(const FT_Byte* bytes, size_t size) : _p(bytes), _end(bytes + size) {}

    size_t remaining() const { return static_cast<size_t>(_end - _p); }

    bool byte(FT_Byte& out) {
        if (_p == _end) return false;
        out = *_p++;
        return true;
    }

    bool word(FT_UShort& out) {
        if (remaining() < 2) return false;
        out = static_cast<FT_UShort>(_p[0] << 8 | _p[1]);
        _p += 2;
        return true;
    }

    // Size 1 is a signed byte, any other size a signed big-endian word.
    bool value(FT_Byte size, int64_t& out) {
        if (size == 1) {
            FT_Byte b;
            if (!byte(b)) return false;
            out = static_cast<int8_t>(b);
            return true;
        }
        FT_UShort w;
        if (!word(w)) return false;
        out = static_cast<int16_t>(w);
        return true;
    }

private:
    const FT_Byte* _p;
    const FT_Byte* _end;
};

// One change to a point. For a move dx and dy are added to it; for an insertion they are the new
// point's stored coordinates.
struct EditOp {
    FT_Byte kind = 0;
    FT_Byte flags = 0;
    unsigned index = 0;
    int64_t dx = 0;
    int64_t dy = 0;
};

// Edits for one component of a referenced glyph, with target being its position in that glyph's
// decoded list.
struct EditBlock {
    unsigned target = 0;
    bool toggleReverse = false;
    bool hasTransform = false;
    FTF_Transform transform;
    std::vector<EditOp> ops;
};

class GlyphDecoder {
public:
    GlyphDecoder(FTF_DecodeContext& context, RecordReader& reader)
        : _context(context), _data(*context.faceData), _reader(reader) {}

    FT_Error decode(FTF_ComponentList& list, const FTF_Transform& transform);

private:
    // Draws on the budget shared by all nested glyphs. A refused request takes nothing, and the
    // comparison comes first so the unsigned counter can't wrap.
    bool spend(unsigned work) {
        if (_context.workLeft < work) return false;
        _context.workLeft -= work;
        return true;
    }

    // Masked values a, b, c, d (matrix size), e, f (coordinate size, times 64) and s (matrix size).
    bool readMaskedTransform(FT_Byte mask, FTF_Transform& t);
    // recordSize: the bytes from the record's header to the end of the glyph.
    FT_Error readOutline(size_t recordSize, FTF_ComponentList& list, const FTF_Transform& transform);
    FT_Error readReference(FT_Byte header, FTF_ComponentList& list, const FTF_Transform& transform);
    bool readEditBlocks(std::vector<EditBlock>& blocks);
    bool readEditTransform(FT_Byte kind, FTF_Transform& t);

    FTF_DecodeContext& _context;
    const FTF_FaceData& _data;
    RecordReader& _reader;
};

// Names the glyph first asked for, which may differ from the nested one that used up the budget.
FT_Error tooMuchWork(FT_UInt glyphIndex) {
    log("ftf: glyph %u needs more records or points than a glyph may have", glyphIndex);
    return FT_Err_Array_Too_Large;
}

FT_Error GlyphDecoder::decode(FTF_ComponentList& list, const FTF_Transform& transform) {
    // A glyph is a run of records. Header bit 0x80 tells an outline from a reference, and 0x40
    // says that another record follows.
    for (;;) {
        if (!spend(1)) return tooMuchWork(_context.glyphIndex);
        // Taken before the header byte is read, because readOutline's size check counts that byte.
        const size_t recordSize = _reader.remaining();
        FT_Byte header;
        if (!_reader.byte(header)) return FT_Err_Invalid_Composite;
        FT_Error error = (header & 0x80) ? readOutline(recordSize, list, transform)
                                         : readReference(header, list, transform);
        if (error) return error;
        if (!(header & 0x40)) return FT_Err_Ok;
    }
}

// Values are stored only for set bits, in field order, and the other fields keep what t already
// holds. Mask 0x11 reads a and then e, three bytes with one-byte matrix values and two-byte
// coordinates.
bool GlyphDecoder::readMaskedTransform(FT_Byte mask, FTF_Transform& t) {
    int64_t* fields[] = {&t.a, &t.b, &t.c, &t.d, &t.e, &t.f, &t.s};
    for (int bit = 0; bit < 7; ++bit) {
        if (!(mask & (1 << bit))) continue;
        const bool translation = bit == 4 || bit == 5;
        int64_t v;
        if (!_reader.value(translation ? _data.coordinateSize : _data.matrixValueSize, v)) return false;
        *fields[bit] = translation ? v * 64 : v;
    }
    return true;
}

FT_Error GlyphDecoder::readOutline(size_t recordSize, FTF_ComponentList& list,
                                   const FTF_Transform& transform) {
    FT_Byte anchors;
    FT_UShort points;
    if (!_reader.byte(anchors) || !_reader.word(points)) return FT_Err_Invalid_Composite;
    const size_t total = size_t{anchors} + points;
    // The 4 covers the header, the anchor count and the two-byte point count. Two anchors and ten
    // points with two-byte coordinates need 4 + 5 * 12 = 64 bytes. Testing this before the arrays
    // are allocated keeps a short record from asking for large ones.
    if (recordSize < 4 + (2 * size_t{_data.coordinateSize} + 1) * total) return FT_Err_Invalid_Composite;
    if (!spend(static_cast<unsigned>(total))) return tooMuchWork(_context.glyphIndex);

    FTF_Component component;
    component.transform = transform;
    component.anchorCount = anchors;
    component.pointCount = points;
    if (FT_Error error = ftf_alloc_component_arrays(component)) return error;
    // Anchors come first in both points and tags. The anchor indices follow, one per ordinary
    // point, and are absent when there are no anchors.
    for (FTF_Point& p : component.points) {
        if (!_reader.value(_data.coordinateSize, p.x) || !_reader.value(_data.coordinateSize, p.y)) {
            return FT_Err_Invalid_Composite;
        }
    }
    for (FT_Byte& tag : component.tags) {
        if (!_reader.byte(tag)) return FT_Err_Invalid_Composite;
    }
    for (FT_Byte& anchor : component.anchorIndices) {
        if (!_reader.byte(anchor)) return FT_Err_Invalid_Composite;
        // Snapping and emitting index the points by this value without another test, so it must
        // name an existing anchor.
        if (anchor >= anchors) {
            log("ftf: glyph %u names anchor %u of %u", _context.glyphIndex, anchor, unsigned{anchors});
            return FT_Err_Invalid_Outline;
        }
    }
    list.push_back(std::move(component));
    return FT_Err_Ok;
}

// The kind selects which fields are stored: one for 2 to 6, a masked set for 7. Kinds 0 and 1
// store nothing, which matches hasTransform being set only from 2 up.
bool GlyphDecoder::readEditTransform(FT_Byte kind, FTF_Transform& t) {
    switch (kind) {
        case 2:
            return _reader.value(_data.matrixValueSize, t.a);
        case 3:
            return _reader.value(_data.matrixValueSize, t.d);
        case 4:
            if (!_reader.value(_data.coordinateSize, t.e)) return false;
            // Translations are raised to 26.6 like the matrix values, so a stored 10 becomes 640
            // and ftf_compose can treat both alike.
            t.e *= 64;
            return true;
        case 5:
            if (!_reader.value(_data.coordinateSize, t.f)) return false;
            t.f *= 64;
            return true;
        case 6:
            return _reader.value(_data.matrixValueSize, t.s);
        case 7: {
            FT_Byte mask;
            return _reader.byte(mask) && readMaskedTransform(mask & 0x7F, t);
        }
        default:
            return true;
    }
}

// Each block holds a target, a control byte, any transform values and then up to seven edits. The
// top bit of its first byte announces another block. Nothing is applied here, as the referenced
// glyph has not been decoded yet.
bool GlyphDecoder::readEditBlocks(std::vector<EditBlock>& blocks) {
    for (;;) {
        EditBlock block;
        FT_Byte b0, b1;
        if (!_reader.byte(b0)) return false;
        block.target = b0 & 0x3F;
        if (b0 & 0x40) {
            FT_Byte high;
            if (!_reader.byte(high)) return false;
            block.target |= unsigned{high} << 8;
        }
        if (!_reader.byte(b1)) return false;
        const FT_Byte kind = b1 >> 5;
        block.toggleReverse = b1 & 0x10;
        block.hasTransform = kind >= 2;
        if (!readEditTransform(kind, block.transform)) return false;
        const bool wideIndices = b1 & 0x08;
        for (int n = b1 & 0x07; n > 0; --n) {
            EditOp op;
            FT_Byte opByte;
            if (!_reader.byte(opByte)) return false;
            // For 0x93 the kind is 2, the flags are 1 and the index is 3: a move of point 3 that
            // stores only dx.
            op.kind = opByte >> 6;
            op.flags = (opByte >> 4) & 3;
            op.index = opByte & 0x0F;
            if (wideIndices) {
                FT_Byte high;
                if (!_reader.byte(high)) return false;
                op.index |= unsigned{high} << 8;
            }
            const FT_Byte cs = _data.coordinateSize;
            if (op.kind == 2) {
                switch (op.flags) {
                    case 0:
                        if (!_reader.value(cs, op.dx) || !_reader.value(cs, op.dy)) return false;
                        break;
                    case 1:
                        if (!_reader.value(cs, op.dx)) return false;
                        break;
                    case 2:
                        if (!_reader.value(cs, op.dy)) return false;
                        break;
                    default:
                        // A single stored value moves the point by the same amount on both axes.
                        if (!_reader.value(cs, op.dx)) return false;
                        op.dy = op.dx;
                        break;
                }
            } else if (op.kind == 3) {
                if (!_reader.value(cs, op.dx) || !_reader.value(cs, op.dy)) return false;
            }
            block.ops.push_back(op);
        }
        blocks.push_back(std::move(block));
        if (!(b0 & 0x80)) return true;
    }
}

// Indices count anchors first and then points, and one that is out of range is ignored. Edits run
// in order, so each sees the numbering left by those before it.
void applyOp(FTF_Component& c, const EditOp& op) {
    const unsigned a = c.anchorCount;
    const unsigned total = a + c.pointCount;
    const unsigned i = op.index;
    switch (op.kind) {
        case 0: {  // collapse onto a neighbour
            if (i < a || i >= total) return;
            // The previous point is the neighbour, except for the first point after the anchors,
            // which takes the next one. Going back from there would reach an anchor.
            const unsigned n = i == a ? i + 1 : i - 1;
            // A lone point has no neighbour to collapse onto.
            if (n >= total) return;
            // The point is overwritten, not removed, so the count and the indices used by later
            // edits still hold.
            c.points[i] = c.points[n];
            c.tags[i] = c.tags[n];
            if (a > 0) c.anchorIndices[i - a] = c.anchorIndices[n - a];
            return;
        }
        case 1:
            // Replaces the whole tag, leaving only its lowest bit to be set or cleared.
            if (i < total) c.tags[i] = (op.flags & 1);
            return;
        case 2:
            // Anchors can be moved as well, which carries along the points attached to them.
            if (i < total) {
                c.points[i].x = ftf_wrap_add(c.points[i].x, op.dx);
                c.points[i].y = ftf_wrap_add(c.points[i].y, op.dy);
            }
            return;
        default: {  // insert after
            // Insertion after an anchor is ignored, since it would break the layout of anchors
            // first.
            if (i < a || i >= total) return;
            c.points.insert(c.points.begin() + i + 1, FTF_Point{op.dx, op.dy});
            c.tags.insert(c.tags.begin() + i + 1, static_cast<FT_Byte>(op.flags & 1));
            if (a > 0) {
                const unsigned j = i - a;
                // The new point shares the anchor of the point before it or, without that flag, of
                // the one after it. After the last point the next one is the first, as the contour
                // is closed.
                const FT_Byte anchor = (op.flags & 2)         ? c.anchorIndices[j]
                                       : j + 1 < c.pointCount ? c.anchorIndices[j + 1]
                                                              : c.anchorIndices[0];
                c.anchorIndices.insert(c.anchorIndices.begin() + j + 1, anchor);
            }
            // Raised last, because the anchor choice above compares against the old count.
            ++c.pointCount;
            return;
        }
    }
}

FT_Error GlyphDecoder::readReference(FT_Byte header, FTF_ComponentList& list,
                                     const FTF_Transform& transform) {
    // Up to seven big-endian bytes, hence 64 bits: 0x01 0x2C gives 300, and no bytes at all give
    // glyph 0. The value is compared with the glyph count before it is narrowed.
    uint64_t index = 0;
    for (int k = header & 0x07; k > 0; --k) {
        FT_Byte b;
        if (!_reader.byte(b)) return FT_Err_Invalid_Composite;
        index = index << 8 | b;
    }
    FT_Byte mask;
    if (!_reader.byte(mask)) return FT_Err_Invalid_Composite;
    FTF_Transform m;
    if (!readMaskedTransform(mask, m)) return FT_Err_Invalid_Composite;
    std::vector<EditBlock> edits;
    if ((mask & 0x80) && !readEditBlocks(edits)) return FT_Err_Invalid_Composite;
    size_t opCount = 0;
    for (const EditBlock& block : edits) opCount += block.ops.size();
    // The cap keeps the cast from wrapping a huge count into a small one. One more than the full
    // budget is still certain to be refused.
    if (!spend(static_cast<unsigned>(std::min<size_t>(opCount, FTF_MAX_GLYPH_WORK + 1)))) {
        return tooMuchWork(_context.glyphIndex);
    }
    if (index >= _data.glyphCount) return FT_Err_Invalid_Glyph_Index;

    // A list of its own lets the edit targets count from this glyph's first component, whatever
    // the outer list already holds.
    FTF_ComponentList referenced;
    if (FT_Error error =
            ftf_decode_glyph(_context, referenced, ftf_compose(m, transform), static_cast<FT_UInt>(index))) {
        return error;
    }
    for (const EditBlock& block : edits) {
        // A target beyond the decoded components is skipped without an error.
        if (block.target >= referenced.size()) continue;
        FTF_Component& component = referenced[block.target];
        if (block.toggleReverse) component.reverse = !component.reverse;
        // The component's transform already includes this reference and those around it. The
        // edit's transform goes first in the composition, so it acts on the stored points before
        // them.
        if (block.hasTransform) component.transform = ftf_compose(block.transform, component.transform);
        for (const EditOp& op : block.ops) {
            // Insertions cost one more unit than other edits because they make the outline grow.
            if (op.kind == 3 && !spend(1)) return tooMuchWork(_context.glyphIndex);
            applyOp(component, op);
        }
    }
    for (FTF_Component& component : referenced) list.push_back(std::move(component));
    return FT_Err_Ok;
}

// Reads length bytes at offset within 'FTFG'.
FT_Error readGlyphBytes(FT_Face face, FT_ULong offset, FT_ULong length, std::vector<FT_Byte>& bytes) {
    bytes.resize(length);
    FT_ULong size = length;
    return FT_Load_Sfnt_Table(face, FTF_TAG_GLYPHS, static_cast<FT_Long>(offset), bytes.data(), &size);
}

FT_Error decodeGlyph(FTF_DecodeContext& context, FTF_ComponentList& list, const FTF_Transform& transform,
                     FT_UInt glyphIndex) {
    const FTF_FaceData& data = *context.faceData;
    if (glyphIndex >= data.glyphCount) return FT_Err_Invalid_Glyph_Index;
    auto& chain = context.referenceChain;
    // The chain holds only glyphs still being decoded, so a glyph may be used twice side by side
    // but not inside itself.
    if (std::find(chain.begin(), chain.end(), glyphIndex) != chain.end()) {
        log("ftf: glyph %u refers back to itself through glyph %u", context.glyphIndex, glyphIndex);
        return FT_Err_Invalid_Composite;
    }
    if (chain.size() >= FTF_MAX_REFERENCE_DEPTH) {
        log("ftf: glyph %u nests references deeper than %u", context.glyphIndex, FTF_MAX_REFERENCE_DEPTH);
        return FT_Err_Invalid_Composite;
    }

    FT_ULong length = 0;
    const FT_ULong offset = data.getLocation ? data.getLocation(data.face, glyphIndex, &length) : 0;
    // An empty glyph is a success that adds no component. The length also stays zero when the face
    // has no location function.
    if (length == 0) return FT_Err_Ok;
    // Subtracting after the first test avoids the overflow that offset + length could have. In a
    // table of 100 bytes, offset 90 with length 20 fails because 20 is more than 10.
    if (offset > context.glyphTableLength || length > context.glyphTableLength - offset) {
        return FT_Err_Invalid_Stream_Read;
    }
    std::vector<FT_Byte> bytes;
    if (FT_Error error = readGlyphBytes(data.face, offset, length, bytes)) return error;

    chain.push_back(glyphIndex);
    RecordReader reader(bytes.data(), bytes.size());
    FT_Error error = GlyphDecoder(context, reader).decode(list, transform);
    // Popped on failure as well, so the chain matches the glyphs in progress.
    chain.pop_back();
    return error;
}

}  // namespace

// Made once for each glyph asked for and then passed by reference through its nested glyphs, which
// is what makes the budget a total. It keeps a pointer to data, which must outlive it.
FTF_DecodeContext ftf_decode_context(const FTF_FaceData& data, FT_ULong glyphTableLength,
                                     FT_UInt glyphIndex) {
    FTF_DecodeContext context;
    context.faceData = &data;
    context.glyphTableLength = glyphTableLength;
    context.glyphIndex = glyphIndex;
    context.workLeft = FTF_MAX_GLYPH_WORK;
    return context;
}

// The result applies m first and then t. If m moves x by 640 (10 units) and t doubles x and moves
// it by 320 (5 units), e becomes 320 + (640 * 128 >> 6) = 1600, or 25 units. Swapping the
// arguments would give a different placement.
FTF_Transform ftf_compose(const FTF_Transform& m, const FTF_Transform& t) {
    FTF_Transform r;
    r.a = ftf_wrap_add(fixMul(m.a, t.a), fixMul(m.b, t.c));
    r.b = ftf_wrap_add(fixMul(m.a, t.b), fixMul(m.b, t.d));
    r.c = ftf_wrap_add(fixMul(m.c, t.a), fixMul(m.d, t.c));
    r.d = ftf_wrap_add(fixMul(m.c, t.b), fixMul(m.d, t.d));
    r.e = ftf_wrap_add(t.e, ftf_wrap_add(fixMul(m.e, t.a), fixMul(m.f, t.c)));
    r.f = ftf_wrap_add(t.f, ftf_wrap_add(fixMul(m.e, t.b), fixMul(m.f, t.d)));
    r.s = fixMul(m.s, t.s);
    return r;
}

// The counts must be set beforehand. Anchor indices get storage only when there are anchors, so
// other code tests anchorCount before using them.
FT_Error ftf_alloc_component_arrays(FTF_Component& component) {
    const size_t total = size_t{component.anchorCount} + component.pointCount;
    component.anchorIndices.assign(component.anchorCount > 0 ? component.pointCount : 0, 0);
    component.tags.assign(total, 0);
    component.points.assign(total, FTF_Point{});
    return FT_Err_Ok;
}

void ftf_free_components(FTF_ComponentList& list) {
    list.clear();
    list.shrink_to_fit();
}

// The entry for both the first glyph and each reference inside it. On failure it also drops
// components that were in the list before the call, so a caller never sees a partial glyph.
FT_Error ftf_decode_glyph(FTF_DecodeContext& context, FTF_ComponentList& list, const FTF_Transform& transform,
                          FT_UInt glyphIndex) {
    FT_Error error = decodeGlyph(context, list, transform, glyphIndex);
    if (error) ftf_free_components(list);
    return error;
}

}  // namespace fern
