#pragma once

#include <cstdint>

namespace fern {

// The 4 x 4 block framing that S3TC and ATC share: an optional 8-byte alpha block, then a colour block of
// two 16-bit endpoints and 2-bit codes. Pixel words are 0xAABBGGRR, written as bytes R, G, B, A.

// The two kinds of alpha block: 4 bits per pixel, or two endpoints with 3-bit codes.
enum class BlockAlpha { NONE, EXPLICIT, INTERPOLATED };

// Fills the four pixel words of a colour block's codes. With an alpha block their alpha bytes are 0.
using BlockPalette = void (*)(uint16_t c0, uint16_t c1, bool alphaBlock, uint32_t palette[4]);

// Decodes the whole blocks of a width x height level into RGBA8888 rows of width pixels. Partial blocks
// at the right and bottom edges are skipped in the data and leave their pixels as the caller had them.
// Reads ceil(width / 4) x (height / 4) blocks.
void decodeTextureBlocks(const uint8_t* in, uint8_t* out, int width, int height, BlockAlpha alpha,
                         BlockPalette palette);

// Averages of two packed colours (red and blue lanes apart from green so that lanes never spill):
// (2 a + b) / 3 and (a + b) / 2, both with alpha byte 0.
uint32_t blendTwoThirds(uint32_t a, uint32_t b);
uint32_t blendHalf(uint32_t a, uint32_t b);

}  // namespace fern
