#include "renderer/PVRTC.h"

#include <cstddef>

namespace fern {

namespace {

constexpr int kWordHeight = 4;
constexpr int kWordBytes = 8;

// Channels of a word colour before expansion: 5 bits of R, G and B, 4 bits of alpha.
struct Colour {
    int r, g, b, a;
};

int widen4(int v) {
    return (v << 1) | (v >> 3);
}

// Colour A: opaque RGB554, or translucent ARGB3443; colour B: opaque RGB555, or translucent ARGB3444.
Colour colourA(uint32_t bits) {
    if (bits & 0x8000) {
        const int blue4 = (bits >> 1) & 0xF;
        return {int(bits >> 10) & 0x1F, int(bits >> 5) & 0x1F, widen4(blue4), 0xF};
    }
    const int blue3 = (bits >> 1) & 7;
    return {widen4((bits >> 8) & 0xF), widen4((bits >> 4) & 0xF), (blue3 << 2) | (blue3 >> 1),
            int((bits >> 12) & 7) << 1};
}

Colour colourB(uint32_t bits) {
    if (bits & 0x8000) return {int(bits >> 10) & 0x1F, int(bits >> 5) & 0x1F, int(bits) & 0x1F, 0xF};
    return {widen4((bits >> 8) & 0xF), widen4((bits >> 4) & 0xF), widen4(bits & 0xF),
            int((bits >> 12) & 7) << 1};
}

bool isPowerOfTwo(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}

struct Word {
    uint32_t modulation;
    uint32_t colour;
};

class Level {
public:
    Level(const uint8_t* data, int width, int height, bool twoBit)
        : _data(data),
          _wordWidth(twoBit ? 8 : 4),
          _wordsX(width / _wordWidth > 2 ? width / _wordWidth : 2),
          _wordsY(height / kWordHeight > 2 ? height / kWordHeight : 2),
          _twoBit(twoBit) {}

    uint32_t byteSize() const { return uint32_t(_wordsX) * uint32_t(_wordsY) * kWordBytes; }

    void decodePixel(int px, int py, uint8_t out[4]) const {
        // The four words whose centres surround the pixel, weighted by distance to each centre.
        const int gridWidth = _wordsX * _wordWidth;
        const int gridHeight = _wordsY * kWordHeight;
        const int qx = (px - _wordWidth / 2 + gridWidth) % gridWidth;
        const int qy = (py - kWordHeight / 2 + gridHeight) % gridHeight;
        const int wx = qx / _wordWidth, x = qx % _wordWidth;
        const int wy = qy / kWordHeight, y = qy % kWordHeight;
        const Word corners[4] = {word(wx, wy), word(wx + 1, wy), word(wx, wy + 1), word(wx + 1, wy + 1)};
        const int weights[4] = {(_wordWidth - x) * (kWordHeight - y), x * (kWordHeight - y),
                                (_wordWidth - x) * y, x * y};
        Colour a{0, 0, 0, 0}, b{0, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            accumulate(a, colourA(corners[i].colour), weights[i]);
            accumulate(b, colourB(corners[i].colour >> 16), weights[i]);
        }
        const int expandedA[4] = {expandColour(a.r), expandColour(a.g), expandColour(a.b), expandAlpha(a.a)};
        const int expandedB[4] = {expandColour(b.r), expandColour(b.g), expandColour(b.b), expandAlpha(b.a)};

        bool punchThrough = false;
        const int m = modulation(px, py, &punchThrough);
        for (int c = 0; c < 4; ++c) out[c] = uint8_t((expandedA[c] * (8 - m) + expandedB[c] * m) / 8);
        if (punchThrough) out[3] = 0;
    }

private:
    static void accumulate(Colour& sum, const Colour& c, int weight) {
        sum.r += c.r * weight;
        sum.g += c.g * weight;
        sum.b += c.b * weight;
        sum.a += c.a * weight;
    }

    // A weighted sum of 5-bit (or 4-bit alpha) channels to 8 bits: weights total 16, or 32 in 2-bit mode.
    int expandColour(int sum) const { return _twoBit ? (sum >> 7) + (sum >> 2) : (sum >> 6) + (sum >> 1); }
    int expandAlpha(int sum) const { return _twoBit ? (sum >> 5) + (sum >> 1) : (sum >> 4) + sum; }

    // Word addresses interleave the bits of the word coordinates, y in the lower bit, for as many bits as
    // the shorter side has; the longer side's remaining bits sit above.
    Word word(int wx, int wy) const {
        const uint32_t x = uint32_t(wx % _wordsX), y = uint32_t(wy % _wordsY);
        const uint32_t shorter = _wordsX < _wordsY ? uint32_t(_wordsX) : uint32_t(_wordsY);
        uint32_t index = 0;
        int shift = 0;
        for (uint32_t bit = 1; bit < shorter; bit <<= 1, ++shift) {
            if (y & bit) index |= 1u << (2 * shift);
            if (x & bit) index |= 2u << (2 * shift);
        }
        index |= ((_wordsX < _wordsY ? y : x) >> shift) << (2 * shift);
        const uint8_t* p = _data + std::size_t(index) * kWordBytes;
        return {readLittleEndian32(p), readLittleEndian32(p + 4)};
    }

    static uint32_t readLittleEndian32(const uint8_t* p) {
        return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
    }

    // The weight of colour B in eighths, for a pixel anywhere on the (wrapping) grid.
    int modulation(int px, int py, bool* punchThrough) const {
        const Word w = wordOfPixel(px, py);
        const int x = px % _wordWidth, y = py % kWordHeight;
        if (!_twoBit) {
            const int code = (w.modulation >> (2 * (y * 4 + x))) & 3;
            if (!(w.colour & 1)) return kStandardSteps[code];
            *punchThrough = code == 2;
            return kPunchThroughSteps[code];
        }
        if (!(w.colour & 1) || ((x ^ y) & 1) == 0) return storedModulation(px, py);
        // A pixel between stored ones takes the mean of its neighbours, in the direction(s) the word picks.
        const int left = storedModulation(px - 1, py), right = storedModulation(px + 1, py);
        const int up = storedModulation(px, py - 1), down = storedModulation(px, py + 1);
        if (!(w.modulation & 1)) return (left + right + up + down + 2) / 4;
        if (w.modulation & (1u << 20)) return (up + down + 1) / 2;
        return (left + right + 1) / 2;
    }

    // 2-bit mode: a directly coded pixel (one bit each) or a stored pixel of the checkerboard (two bits
    // each; the first and, in single-direction words, the centre one keep only their high bit).
    int storedModulation(int px, int py) const {
        const int gridWidth = _wordsX * _wordWidth;
        const int gridHeight = _wordsY * kWordHeight;
        px = (px + gridWidth) % gridWidth;
        py = (py + gridHeight) % gridHeight;
        const Word w = wordOfPixel(px, py);
        const int x = px % _wordWidth, y = py % kWordHeight;
        if (!(w.colour & 1)) return ((w.modulation >> (y * 8 + x)) & 1) ? 8 : 0;
        const int n = y * 4 + x / 2;
        int code = (w.modulation >> (2 * n)) & 3;
        const bool singleDirection = w.modulation & 1;
        if (n == 0 || (n == 10 && singleDirection)) code = (code & 2) ? 3 : 0;
        return kStandardSteps[code];
    }

    Word wordOfPixel(int px, int py) const { return word(px / _wordWidth, py / kWordHeight); }

    static constexpr int kStandardSteps[4] = {0, 3, 5, 8};
    static constexpr int kPunchThroughSteps[4] = {0, 4, 4, 8};

    const uint8_t* _data;
    int _wordWidth;
    int _wordsX;
    int _wordsY;
    bool _twoBit;
};

}  // namespace

uint32_t pvrtcDecompress(const uint8_t* pCompressedData, int width, int height, uint8_t* pDecompressedData,
                         bool do2bitMode) {
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) return 0;
    const Level level(pCompressedData, width, height, do2bitMode);
    uint8_t* out = pDecompressedData;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, out += 4) level.decodePixel(x, y, out);
    }
    return level.byteSize();
}

}  // namespace fern
