/*
 * Assembles font files in memory as big-endian byte strings. Glyph records are made first, by
 * trueTypeGlyph or by a chain of FTFGlyphRecords calls ended with bytes(), and stored in the
 * glyphs of an FTFFont. Its build() joins them, derives the glyph offsets from their sizes, makes
 * the other tables from the same fields and has sfnt lay out the directory and the table data.
 * Numbers are cut to the width of their field without a check, so callers keep them in range.
 */
#include "support/FTFFontWriter.h"

#include <algorithm>

namespace fern_test {

namespace {

void u8(std::string& out, unsigned v) {
    out.push_back(static_cast<char>(v & 0xFF));
}
// High byte first. Bits above 16 are dropped: 0x12345 is written as 23 45.
void u16(std::string& out, unsigned v) {
    u8(out, v >> 8);
    u8(out, v);
}
void u32(std::string& out, uint32_t v) {
    u16(out, v >> 16);
    u16(out, v & 0xFFFF);
}

std::string headTable(const FTFFont& font) {
    std::string t;
    u32(t, 0x00010000);
    u32(t, 0x00010000);
    u32(t, 0);
    u32(t, 0x5F0F3CF5);
    u16(t, 0x000B);
    u16(t, font.unitsPerEm);
    t.append(16, '\0');  // created, modified
    // The bounding box comes from the em and the vertical metrics, not from the outlines. Negative
    // values go out as two's complement: -200 becomes 0xFF38.
    u16(t, 0);
    u16(t, static_cast<uint16_t>(font.descender));
    u16(t, font.unitsPerEm);
    u16(t, static_cast<uint16_t>(font.ascender));
    u16(t, 0);  // mac style
    u16(t, 8);  // lowest recommended ppem
    u16(t, 2);  // direction hint
    u16(t, 1);  // long 'loca' offsets
    u16(t, font.trueType ? 0 : font.glyphDataFormat);
    return t;
}

std::string hheaTable(const FTFFont& font) {
    // Written both as the largest advance and as the largest extent; stays 0 for a font without
    // glyphs.
    uint16_t widest = 0;
    for (const auto& g : font.glyphs) widest = std::max(widest, g.advance);
    std::string t;
    u32(t, 0x00010000);
    u16(t, static_cast<uint16_t>(font.ascender));
    u16(t, static_cast<uint16_t>(font.descender));
    u16(t, 0);  // line gap
    u16(t, widest);
    u16(t, 0);
    u16(t, 0);
    u16(t, widest);
    u16(t, 1);           // caret slope rise
    t.append(12, '\0');  // caret run and offset, reserved
    u16(t, 0);           // metric data format
    // Promises one full advance entry per glyph, which hmtxTable must keep to.
    u16(t, static_cast<unsigned>(font.glyphs.size()));
    return t;
}

std::string maxpTable(const FTFFont& font) {
    std::string t;
    u32(t, 0x00010000);
    u16(t, static_cast<unsigned>(font.glyphs.size()));
    // The two runs of zeros fill the table up to the 32 bytes of its version 1.0 layout, leaving
    // the point, contour and instruction limits in them at zero.
    t.append(8, '\0');
    u16(t, 2);  // zones
    t.append(16, '\0');
    return t;
}

std::string hmtxTable(const FTFFont& font) {
    std::string t;
    for (const auto& g : font.glyphs) {
        u16(t, g.advance);
        u16(t, 0);
    }
    return t;
}

// One format 4 segment per character, then the closing one.
std::string cmapTable(const FTFFont& font) {
    std::vector<std::pair<uint16_t, uint16_t>> segments(font.characters.begin(), font.characters.end());
    // The closing segment already covers 0xFFFF, so a mapping for that code is dropped rather than
    // written twice.
    segments.erase(
        std::remove_if(segments.begin(), segments.end(), [](auto& s) { return s.first == 0xFFFF; }),
        segments.end());
    const unsigned count = static_cast<unsigned>(segments.size()) + 1;
    // The largest power of two not above the segment count, doubled, with its exponent. Three
    // segments give a range of 4, a selector of 1 and a remainder of 2 * 3 - 4 = 2.
    unsigned searchRange = 2, selector = 0;
    while (searchRange * 2 <= count * 2) {
        searchRange *= 2;
        ++selector;
    }
    std::string sub;
    u16(sub, 4);
    // 16 fixed bytes plus four 16-bit values per segment. The length field itself has 16 bits, so
    // it wraps beyond 8188 characters.
    u16(sub, 16 + 8 * count);
    u16(sub, 0);
    u16(sub, 2 * count);
    u16(sub, searchRange);
    u16(sub, selector);
    u16(sub, 2 * count - searchRange);
    // End codes, then start codes further down, are the same list because each segment holds one
    // character. The format needs them ascending, which the order of the map provides.
    for (auto& s : segments) u16(sub, s.first);
    u16(sub, 0xFFFF);
    u16(sub, 0);
    for (auto& s : segments) u16(sub, s.first);
    u16(sub, 0xFFFF);
    // The delta is added to the code modulo 65536: 'A' (65) to glyph 1 gives 0xFFC0, and 65 +
    // 0xFFC0 wraps round to 1.
    for (auto& s : segments) u16(sub, (s.second - s.first) & 0xFFFF);
    // Takes 0xFFFF to glyph 0, the missing glyph.
    u16(sub, 1);
    // Zero range offsets mean that the delta alone gives the glyph.
    for (unsigned i = 0; i < count; ++i) u16(sub, 0);

    std::string t;
    u16(t, 0);
    u16(t, 1);
    u16(t, font.cmapPlatform);
    u16(t, font.cmapEncoding);
    // The subtable starts after the 4-byte header and the single 8-byte encoding record.
    u32(t, 12);
    return t + sub;
}

// The keys are the four-byte tags, written as they are; the map's order gives the ascending
// directory that the container requires.
std::string sfnt(const std::map<std::string, std::string>& tables) {
    const unsigned count = static_cast<unsigned>(tables.size());
    unsigned searchRange = 1, selector = 0;
    // For 7 tables this ends at 4 with selector 2, so the fields hold 64, 2 and 7 * 16 - 64 = 48.
    while (searchRange * 2 <= count) {
        searchRange *= 2;
        ++selector;
    }
    std::string out;
    u32(out, 0x00010000);
    u16(out, count);
    u16(out, searchRange * 16);
    u16(out, selector);
    u16(out, count * 16 - searchRange * 16);
    // Table data begins after the 12-byte header and the 16-byte entries, at 124 for 7 tables.
    uint32_t offset = 12 + 16 * count;
    std::string body;
    for (const auto& [tag, bytes] : tables) {
        out += tag;
        u32(out, 0);  // checksum: FreeType does not check it
        u32(out, offset + static_cast<uint32_t>(body.size()));
        u32(out, static_cast<uint32_t>(bytes.size()));
        body += bytes;
        // Aligns the next table to 4 bytes; the size written above leaves the padding out. The
        // outer remainder keeps an already aligned body from gaining 4 bytes.
        body.append((4 - body.size() % 4) % 4, '\0');
    }
    return out + body;
}

}  // namespace

std::string trueTypeGlyph(const std::vector<std::vector<std::pair<int, int>>>& contours) {
    std::vector<std::pair<int, int>> points;
    std::string ends;
    for (const auto& contour : contours) {
        points.insert(points.end(), contour.begin(), contour.end());
        // Index of the contour's last point, counted over all contours: two squares give 3 and 7.
        // Each contour needs at least one point, or its end would not be its own.
        u16(ends, static_cast<unsigned>(points.size() - 1));
    }
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const auto [x, y] = points[i];
        // The first point seeds the box, so that the origin is not drawn into it.
        xMin = i ? std::min(xMin, x) : x;
        yMin = i ? std::min(yMin, y) : y;
        xMax = i ? std::max(xMax, x) : x;
        yMax = i ? std::max(yMax, y) : y;
    }
    std::string r;
    u16(r, static_cast<unsigned>(contours.size()));
    for (int v : {xMin, yMin, xMax, yMax}) u16(r, static_cast<unsigned>(v) & 0xFFFF);
    r += ends;
    u16(r, 0);  // no instructions
    // Every point on the curve, both coordinates as 16-bit steps from the previous point.
    r.append(points.size(), '\x01');
    for (int axis = 0; axis < 2; ++axis) {
        int previous = 0;
        for (const auto& p : points) {
            const int v = axis == 0 ? p.first : p.second;
            // The first point is a step from 0. For a square of 8 the y values 0, 8, 8, 0 become
            // 0, 8, 0, -8.
            u16(r, static_cast<unsigned>(v - previous) & 0xFFFF);
            previous = v;
        }
    }
    // An odd number of points leaves an odd number of flag bytes; this evens out the length.
    r.append(r.size() % 2, '\0');
    return r;
}

FTFGlyphRecords& FTFGlyphRecords::outline(const std::vector<Point>& anchors,
                                          const std::vector<Point>& points) {
    std::string r;
    // Bit 7 marks an outline; reference() leaves it clear in its own first byte. Bit 6 is left to
    // bytes().
    u8(r, 0x80);
    u8(r, static_cast<unsigned>(anchors.size()));
    u16(r, static_cast<unsigned>(points.size()));
    for (const auto* list : {&anchors, &points}) {
        for (const Point& p : *list) {
            value(r, _coordinateSize, p.x);
            value(r, _coordinateSize, p.y);
        }
    }
    for (const auto* list : {&anchors, &points}) {
        for (const Point& p : *list) u8(r, p.tag);
    }
    // Anchor indices are present only if the outline has anchors, one for each point and none for
    // the anchors themselves.
    if (!anchors.empty()) {
        for (const Point& p : points) u8(r, p.anchor);
    }
    _records.push_back(r);
    return *this;
}

FTFGlyphRecords& FTFGlyphRecords::reference(unsigned glyph, uint8_t mask, const std::vector<int>& values,
                                            const std::vector<Edit>& edits) {
    // Glyph 0 takes no index bytes at all, while 0x1234 takes two, 12 34.
    const int indexBytes = glyph == 0 ? 0 : glyph < 0x100 ? 1 : glyph < 0x10000 ? 2 : 4;
    std::string r;
    u8(r, static_cast<unsigned>(indexBytes));
    for (int k = indexBytes - 1; k >= 0; --k) u8(r, glyph >> (8 * k));
    // Bit 7 announces edits, so the mask proper has seven bits.
    u8(r, mask | (edits.empty() ? 0 : 0x80));
    size_t next = 0;
    for (int bit = 0; bit < 7; ++bit) {
        if (!(mask & (1 << bit))) continue;
        // The values are packed without gaps: mask 0x31 takes three, for bits 0, 4 and 5, the last
        // two in coordinate size. Too few values throw from at(); surplus ones are ignored.
        value(r, bit == 4 || bit == 5 ? _coordinateSize : _matrixSize, values.at(next++));
    }
    for (size_t n = 0; n < edits.size(); ++n) {
        const Edit& e = edits[n];
        // No edit count is written; each edit says whether another follows.
        const bool more = n + 1 < edits.size();
        const bool wideTarget = e.target > 0x3F;
        u8(r, (more ? 0x80 : 0) | (wideTarget ? 0x40 : 0) | (e.target & 0x3F));
        if (wideTarget) u8(r, e.target >> 8);
        // The number of ops has the three low bits, so an edit holds at most 7; an eighth would
        // run into the wide-index bit.
        u8(r, (e.transformKind << 5) | (e.toggleReverse ? 0x10 : 0) | (e.wideIndices ? 0x08 : 0) |
                  static_cast<unsigned>(e.ops.size()));
        if (e.transformKind == 7) {
            u8(r, e.transformMask);
            size_t v = 0;
            for (int bit = 0; bit < 7; ++bit) {
                if (!(e.transformMask & (1 << bit))) continue;
                value(r, bit == 4 || bit == 5 ? _coordinateSize : _matrixSize, e.transformValues.at(v++));
            }
        } else if (e.transformKind >= 2) {
            // Kinds 2 to 6 carry exactly one value, and kinds 0 and 1 none.
            const bool translation = e.transformKind == 4 || e.transformKind == 5;
            value(r, translation ? _coordinateSize : _matrixSize, e.transformValues.at(0));
        }
        for (const Op& op : e.ops) {
            u8(r, (op.kind << 6) | ((op.flags & 3) << 4) | (op.index & 0x0F));
            if (e.wideIndices) u8(r, op.index >> 8);
            // Neither the number of values nor its fit to the op's kind and flags is written or
            // checked.
            for (int v : op.values) value(r, _coordinateSize, v);
        }
    }
    _records.push_back(r);
    return *this;
}

FTFGlyphRecords& FTFGlyphRecords::raw(const std::string& record) {
    _records.push_back(record);
    return *this;
}

std::string FTFGlyphRecords::bytes(bool moreAfterLast, const std::string& trailing) const {
    std::string out;
    for (size_t i = 0; i < _records.size(); ++i) {
        // Works on a copy, so the chain can go on and bytes() can be called again. Bit 6 is set or
        // cleared whatever the record held: an outline's 0x80 becomes 0xC0 when another follows. A
        // raw record therefore needs at least one byte.
        std::string r = _records[i];
        const bool more = i + 1 < _records.size() || moreAfterLast;
        r[0] = static_cast<char>(more ? (r[0] | 0x40) : (r[0] & ~0x40));
        out += r;
    }
    return out + trailing;
}

// Any size but 1 is written as two bytes. Negative values are two's complement: -3 becomes FD or
// FF FD.
void FTFGlyphRecords::value(std::string& out, int size, int v) const {
    if (size == 1) {
        u8(out, static_cast<unsigned>(v));
    } else {
        u16(out, static_cast<unsigned>(v) & 0xFFFF);
    }
}

std::string FTFFont::header() const {
    if (!rawHeader.empty()) return rawHeader;
    std::string t;
    u32(t, version);
    // A count given explicitly is written even where it disagrees with the glyphs.
    u32(t, glyphCount < 0 ? static_cast<uint32_t>(glyphs.size()) : static_cast<uint32_t>(glyphCount));
    u16(t, units);
    u8(t, shift);
    u8(t, valueSizes);
    u16(t, static_cast<uint16_t>(originX));
    u16(t, static_cast<uint16_t>(originY));
    u8(t, firstPpem);
    u8(t, lastPpem);
    for (uint8_t m : ppemModes) u8(t, m);
    u32(t, static_cast<uint32_t>(overrides.size()));
    // The first glyph's number is left out along with the list when there are no overrides.
    if (!overrides.empty()) {
        u32(t, firstOverriddenGlyph);
        for (uint8_t o : overrides) u8(t, o);
    }
    return t;
}

std::string FTFFont::build() const {
    std::string glyphTable, loca;
    for (const Glyph& g : glyphs) {
        u32(loca, static_cast<uint32_t>(glyphTable.size()));
        glyphTable += g.records;
    }
    // One offset more than there are glyphs, so that each glyph's length is the difference of two
    // neighbours. In the plain TrueType font of squareGlyphsFont the offsets are 0, 0, 34, 68:
    // glyph 0 is empty.
    u32(loca, static_cast<uint32_t>(glyphTable.size()));

    std::map<std::string, std::string> tables{
        {"cmap", cmapTable(*this)},
        {"head", headTable(*this)},
        {"hhea", hheaTable(*this)},
        {"hmtx", hmtxTable(*this)},
        {"loca", loca},
        {"maxp", maxpTable(*this)},
    };
    if (trueType) {
        tables["glyf"] = glyphTable;
    } else {
        if (withHeader) tables["FTFH"] = header();
        if (withGlyphTable) tables["FTFG"] = glyphTable;
    }
    return sfnt(tables);
}

FTFFont squareGlyphsFont(int side, bool trueType) {
    FTFFont font;
    font.trueType = trueType;
    font.unitsPerEm = 16;
    font.units = 16;
    font.shift = 4;
    font.ascender = 12;
    font.descender = -4;
    // The two formats get opposite windings: with y up, the TrueType contour runs clockwise and
    // the other one counter-clockwise.
    auto square = [&](int s) {
        return trueType
                   ? trueTypeGlyph({{{0, 0}, {0, s}, {s, s}, {s, 0}}})
                   : FTFGlyphRecords().outline({}, {{0, 0, 1}, {s, 0, 1}, {s, s, 1}, {0, s, 0x81}}).bytes();
    };
    font.glyphs = {{"", 8}, {square(side), static_cast<uint16_t>(side)}, {square(8), 8}};
    font.characters = {{'A', 1}, {'B', 2}};
    return font;
}

}  // namespace fern_test
