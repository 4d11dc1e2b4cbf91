/*
 * Unpacks ETC1 blocks into rows of RGB888 or RGB565 pixels and reads the PKM header that can
 * precede them. The decoder walks the blocks left to right and top to bottom, expands each into a
 * 48-byte scratch block and copies out only the part inside the image, so sizes need not be
 * multiples of 4. It does not look at a header itself: its input has to start at the first block.
 */
#include "renderer/ETC1.h"

#include <algorithm>
#include <cstring>

namespace fern {

namespace {

constexpr int kBlockBytes = 8;
constexpr uint32_t kHeaderFormatETC1 = 0;

// Offsets each sub-block adds to its base colour, by table codeword and 2-bit pixel index
// (index 0 and 1 the small and large positive step, 2 and 3 their negatives).
constexpr int kModifiers[8][4] = {
    {2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},     {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183},
};

// Put together byte by byte, so neither the host's byte order nor the alignment of the pointer
// matters.
uint32_t readBigEndian16(const uint8_t* p) {
    return (uint32_t(p[0]) << 8) | p[1];
}

uint32_t readBigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Multiplying by 17 repeats the four bits in both halves of the byte: 0xA gives 0xAA and 0xF gives
// 255.
int expand4(uint32_t v) {
    return int(v & 0xF) * 17;
}

// The top three bits fill the low end, so the range reaches both ends: 31 gives 248 | 7 = 255, and
// 16 gives 128 | 4 = 132.
int expand5(uint32_t v) {
    v &= 0x1F;
    return int((v << 3) | (v >> 2));
}

// The second base of the differential mode: the first 5-bit base plus a signed 3-bit delta.
int expandDelta(uint32_t base, uint32_t delta) {
    // Two's complement in three bits: 3 stays 3, while 6 becomes 6 - 8 = -2.
    const int signedDelta = int(delta & 7) - ((delta & 4) ? 8 : 0);
    return expand5(uint32_t(int(base & 0x1F) + signedDelta));
}

uint8_t clampChannel(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// One 4 x 4 block into 48 bytes of R, G, B, row-major.
void decodeBlock(const uint8_t* in, uint8_t out[48]) {
    const uint32_t high = readBigEndian32(in);
    const uint32_t indices = readBigEndian32(in + 4);
    int base[2][3];
    // Bit 1 selects the differential mode, with a 5-bit base and a 3-bit delta per channel;
    // otherwise each channel holds two independent 4-bit bases. The shifted fields still carry
    // higher bits, which the expand functions mask off.
    if (high & 2) {
        for (int c = 0; c < 3; ++c) {
            const uint32_t field = high >> (27 - 8 * c);
            base[0][c] = expand5(field);
            base[1][c] = expandDelta(field, high >> (24 - 8 * c));
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            base[0][c] = expand4(high >> (28 - 8 * c));
            base[1][c] = expand4(high >> (24 - 8 * c));
        }
    }
    const int* tables[2] = {kModifiers[(high >> 5) & 7], kModifiers[(high >> 2) & 7]};
    const bool flipped = high & 1;

    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Pixels are numbered down the columns; the upper half of the index word holds the high bits.
            const int k = 4 * x + y;
            // The pixel at x = 1, y = 2 has k = 6 and takes its low bit from bit 6 and its high
            // bit from bit 22.
            const int index = ((indices >> k) & 1) | (((indices >> (16 + k)) & 1) << 1);
            // A flipped block is split into an upper and a lower half, any other into a left and a
            // right one.
            const int subBlock = flipped ? (y >= 2) : (x >= 2);
            const int offset = tables[subBlock][index];
            uint8_t* pixel = out + 3 * (4 * y + x);
            for (int c = 0; c < 3; ++c) pixel[c] = clampChannel(base[subBlock][c] + offset);
        }
    }
}

}  // namespace

int etc1DecodeImage(const uint8_t* pIn, uint8_t* pOut, uint32_t width, uint32_t height, uint32_t pixelSize,
                    uint32_t stride) {
    if (pixelSize != 2 && pixelSize != 3) return -1;
    uint8_t block[48];
    for (uint32_t y = 0; y < height; y += 4) {
        // Blocks at the lower and right edges are cut: with a height of 10 the block row at y = 8
        // gives 2 rows.
        const uint32_t rows = std::min(4u, height - y);
        for (uint32_t x = 0; x < width; x += 4, pIn += kBlockBytes) {
            const uint32_t columns = std::min(4u, width - x);
            decodeBlock(pIn, block);
            for (uint32_t row = 0; row < rows; ++row) {
                // Widened to size_t before multiplying, so that large images do not overflow 32
                // bits.
                uint8_t* q = pOut + (y + row) * size_t(stride) + x * size_t(pixelSize);
                const uint8_t* p = block + 12 * row;
                if (pixelSize == 3) {
                    std::memcpy(q, p, 3 * columns);
                    continue;
                }
                for (uint32_t column = 0; column < columns; ++column, p += 3, q += 2) {
                    // Pure red (255, 0, 0) becomes 0xF800 and is stored as the bytes 00 F8.
                    const uint32_t word = ((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3);
                    q[0] = word & 0xFF;
                    q[1] = word >> 8;
                }
            }
        }
    }
    return 0;
}

uint32_t etc1GetEncodedDataSize(uint32_t width, uint32_t height) {
    // Partial blocks count in full: 5 x 4 pixels take 2 x 1 blocks, 16 bytes.
    return ((width + 3) / 4) * ((height + 3) / 4) * kBlockBytes;
}

bool etc1PkmIsValid(const uint8_t* pHeader) {
    if (std::memcmp(pHeader, "PKM 10", 6) != 0) return false;
    const uint32_t format = readBigEndian16(pHeader + 6);
    const uint32_t encodedWidth = readBigEndian16(pHeader + 8);
    const uint32_t encodedHeight = readBigEndian16(pHeader + 10);
    const uint32_t width = etc1PkmGetWidth(pHeader);
    const uint32_t height = etc1PkmGetHeight(pHeader);
    // The sizes are unsigned, so each >= test has to come before its subtraction, which would wrap
    // otherwise. A width of 10 allows encoded widths from 10 to 13.
    return format == kHeaderFormatETC1 && encodedWidth >= width && encodedWidth - width < 4 &&
           encodedHeight >= height && encodedHeight - height < 4;
}

uint32_t etc1PkmGetWidth(const uint8_t* pHeader) {
    return readBigEndian16(pHeader + 12);
}

uint32_t etc1PkmGetHeight(const uint8_t* pHeader) {
    return readBigEndian16(pHeader + 14);
}

}  // namespace fern
