/*
 * Unpacks 4 x 4 compressed blocks into RGBA bytes. For each whole block it first expands the
 * optional alpha block to 16 values, then has the caller's palette function turn the two endpoints
 * into four colours, and finally picks one colour per pixel by its 2-bit code. The blend functions
 * do the endpoint arithmetic such palette functions need, on packed words.
 */
#include "renderer/TextureBlocks.h"

namespace fern {

namespace {

constexpr int kBlockSide = 4;
constexpr int kColourBlockBytes = 8;
constexpr int kAlphaBlockBytes = 8;

uint64_t readLittleEndian64(const uint8_t* p) {
    uint64_t value = 0;
    // Built byte by byte from the top, so neither the host's byte order nor the alignment of the
    // data matters.
    for (int i = 7; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

// The 16 alpha bytes of a block in row-major pixel order.
void decodeAlphaBlock(uint64_t bits, BlockAlpha kind, uint8_t alpha[16]) {
    if (kind == BlockAlpha::EXPLICIT) {
        // Multiplying by 0x11 repeats the nibble, stretching 0 to 15 over the full 0 to 255: 0xA
        // becomes 0xAA.
        for (int i = 0; i < 16; ++i) alpha[i] = static_cast<uint8_t>(((bits >> (4 * i)) & 0xF) * 0x11);
        return;
    }
    const int a0 = bits & 0xFF;
    const int a1 = (bits >> 8) & 0xFF;
    int table[8] = {a0, a1};
    if (a0 < a1) {
        // Four steps between the endpoints, with 0 and 255 added as fixed entries. Endpoints 0 and
        // 255 give 51 for code 2.
        for (int i = 1; i <= 4; ++i) table[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        table[6] = 0;
        table[7] = 255;
    } else {
        for (int i = 1; i <= 6; ++i) table[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    }
    // The endpoints take the low 16 bits; pixel i's code starts at bit 16 + 3i, so pixel 15 uses
    // bits 61 to 63.
    for (int i = 0; i < 16; ++i) alpha[i] = static_cast<uint8_t>(table[(bits >> (16 + 3 * i)) & 7]);
}

}  // namespace

uint32_t blendTwoThirds(uint32_t a, uint32_t b) {
    // Multiplying by 21 and shifting by 6 stands in for a division by 3 and lands slightly low: 90
    // and 30 give 210 x 21 >> 6 = 68. The mask drops fraction bits that slide into the gap between
    // lanes.
    const uint32_t redBlue = ((2 * (a & 0xFF00FF) + (b & 0xFF00FF)) * 21 >> 6) & 0xFF00FF;
    const uint32_t green = ((2 * (a & 0xFF00) + (b & 0xFF00)) * 21 >> 6) & 0xFF00;
    return redBlue | green;
}

uint32_t blendHalf(uint32_t a, uint32_t b) {
    const uint32_t redBlue = (((a & 0xFF00FF) + (b & 0xFF00FF)) >> 1) & 0xFF00FF;
    const uint32_t green = (((a & 0xFF00) + (b & 0xFF00)) >> 1) & 0xFF00;
    return redBlue | green;
}

void decodeTextureBlocks(const uint8_t* in, uint8_t* out, int width, int height, BlockAlpha alpha,
                         BlockPalette palette) {
    if (width <= 0 || height <= 0) return;
    const bool alphaBlock = alpha != BlockAlpha::NONE;
    const int blockBytes = kColourBlockBytes + (alphaBlock ? kAlphaBlockBytes : 0);
    const int wholeBlocksAcross = width / kBlockSide;
    const int blocksPerRow = (width + kBlockSide - 1) / kBlockSide;

    uint8_t alphas[16];
    uint32_t colours[4];
    for (int blockY = 0; blockY < height / kBlockSide; ++blockY) {
        // Each row's start is computed afresh, which steps over a partial last block. A width of
        // 10 stores 3 blocks per row but decodes 2.
        const uint8_t* block = in + static_cast<long>(blockY) * blocksPerRow * blockBytes;
        for (int blockX = 0; blockX < wholeBlocksAcross; ++blockX, block += blockBytes) {
            const uint8_t* colour = block;
            if (alphaBlock) {
                decodeAlphaBlock(readLittleEndian64(block), alpha, alphas);
                colour += kAlphaBlockBytes;
            }
            const uint16_t c0 = static_cast<uint16_t>(colour[0] | (colour[1] << 8));
            const uint16_t c1 = static_cast<uint16_t>(colour[2] | (colour[3] << 8));
            palette(c0, c1, alphaBlock, colours);
            const uint32_t codes =
                colour[4] | (colour[5] << 8) | (colour[6] << 16) | (uint32_t(colour[7]) << 24);

            for (int y = 0; y < kBlockSide; ++y) {
                uint8_t* pixel =
                    out + (static_cast<long>(blockY * kBlockSide + y) * width + blockX * kBlockSide) * 4;
                for (int x = 0; x < kBlockSide; ++x, pixel += 4) {
                    const int i = y * kBlockSide + x;
                    uint32_t word = colours[(codes >> (2 * i)) & 3];
                    // The palette left the alpha byte at 0, so the addition cannot carry.
                    if (alphaBlock) word += uint32_t(alphas[i]) << 24;
                    pixel[0] = word & 0xFF;
                    pixel[1] = (word >> 8) & 0xFF;
                    pixel[2] = (word >> 16) & 0xFF;
                    pixel[3] = word >> 24;
                }
            }
        }
    }
}

}  // namespace fern
