#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fern_test {

// Builds the glyph records of one glyph in the engine's own font format. Records are joined with the
// "another record follows" bit on all but the last.
class FTFGlyphRecords {
public:
    struct Point {
        int x = 0;
        int y = 0;
        uint8_t tag = 1;
        // For offset points of an anchored outline: the anchor they hang from.
        uint8_t anchor = 0;
    };
    struct Op {
        Op(uint8_t kind, uint8_t flags, unsigned index, std::vector<int> values = {})
            : kind(kind), flags(flags), index(index), values(std::move(values)) {}
        uint8_t kind;   // 0 collapse, 1 set on-curve, 2 move, 3 insert after
        uint8_t flags;  // bits 5-4 of the op byte
        unsigned index;
        std::vector<int> values;
    };
    struct Edit {
        Edit(unsigned target, bool toggleReverse, uint8_t transformKind = 0, uint8_t transformMask = 0,
             std::vector<int> transformValues = {}, std::vector<Op> ops = {}, bool wideIndices = false)
            : target(target),
              toggleReverse(toggleReverse),
              transformKind(transformKind),
              transformMask(transformMask),
              transformValues(std::move(transformValues)),
              ops(std::move(ops)),
              wideIndices(wideIndices) {}
        unsigned target;
        bool toggleReverse;
        uint8_t transformKind;
        // Kind 7: the mask byte, then the masked values; other kinds: their one value.
        uint8_t transformMask;
        std::vector<int> transformValues;
        std::vector<Op> ops;
        bool wideIndices;
    };

    // Value sizes in bytes (1 or 2), as the font's header declares them.
    explicit FTFGlyphRecords(int matrixValueSize = 2, int coordinateSize = 2)
        : _matrixSize(matrixValueSize), _coordinateSize(coordinateSize) {}

    FTFGlyphRecords& outline(const std::vector<Point>& anchors, const std::vector<Point>& points);
    // mask bits 0-6 select the values given in order: a, b, c, d, e, f, s.
    FTFGlyphRecords& reference(unsigned glyph, uint8_t mask = 0, const std::vector<int>& values = {},
                               const std::vector<Edit>& edits = {});
    // A record given byte for byte; its first byte's bit 6 is managed like any other.
    FTFGlyphRecords& raw(const std::string& record);

    // trailing: bytes after the last record; moreAfterLast: the last record claims a successor.
    std::string bytes(bool moreAfterLast = false, const std::string& trailing = "") const;

private:
    void value(std::string& out, int size, int v) const;

    int _matrixSize;
    int _coordinateSize;
    std::vector<std::string> _records;
};

// A simple 'glyf' record: closed contours of on-curve points in font units, y up.
std::string trueTypeGlyph(const std::vector<std::vector<std::pair<int, int>>>& contours);

// A complete font in the engine's own format: a TrueType container with 'head', 'hhea', 'maxp',
// 'hmtx', 'cmap', 'loca', 'FTFH' and 'FTFG'. With trueType set it is a plain TrueType font instead: the
// glyph records are 'glyf' records (see trueTypeGlyph), 'head' names glyph data format 0, and there is no
// 'FTFH' or 'FTFG'.
struct FTFFont {
    struct Glyph {
        std::string records;
        uint16_t advance = 0;
    };

    // 'FTFH'
    uint32_t version = 0x00010000;
    int64_t glyphCount = -1;  // -1: the number of glyphs
    uint16_t units = 1024;
    uint8_t shift = 10;
    uint8_t valueSizes = 0x22;
    int16_t originX = 0;
    int16_t originY = 0;
    uint8_t firstPpem = 1;
    uint8_t lastPpem = 1;
    std::vector<uint8_t> ppemModes{0};
    uint32_t firstOverriddenGlyph = 0;
    std::vector<uint8_t> overrides;
    // When set, written instead of the 'FTFH' built from the fields above.
    std::string rawHeader;
    bool withHeader = true;
    bool withGlyphTable = true;

    // The container.
    uint16_t unitsPerEm = 1024;
    int16_t ascender = 800;
    int16_t descender = -200;
    uint16_t glyphDataFormat = 0x4654;
    std::vector<Glyph> glyphs;
    std::map<uint16_t, uint16_t> characters;  // code -> glyph
    bool trueType = false;
    uint16_t cmapPlatform = 3;
    uint16_t cmapEncoding = 1;

    std::string header() const;
    std::string build() const;
};

// A font with an em of 16 units (one pixel per unit at 16 px) whose 'A' is a square `side` units across and
// whose 'B' is a square of 8, each advancing by its side; plain TrueType or the engine's own format.
FTFFont squareGlyphsFont(int side, bool trueType);

}  // namespace fern_test
