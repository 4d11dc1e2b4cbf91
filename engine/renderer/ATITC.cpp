/*
 * Decodes ATC textures by supplying the colour half of the work: a function that turns a block's
 * two 16-bit endpoints into four packed colours. The shared block decoder walks the image and
 * calls it, with the alpha layout picked from the decode flag.
 */
#include "renderer/ATITC.h"

#include "renderer/TextureBlocks.h"

namespace fern {

namespace {

constexpr uint32_t kOpaque = 0xFF000000;
constexpr uint16_t kSubtractModeBit = 0x8000;

// The first endpoint is RGB555 (its top bit picks the mode), the second RGB565.
uint32_t expandFirst(uint16_t c) {
    // Five-bit fields are only shifted, so a full one gives 248; the middle byte also gets its top
    // two bits repeated at the bottom. 0x7FFF becomes 0xF8FFF8.
    const uint32_t low = (c & 0x1F) << 3;
    const uint32_t middle = ((c >> 2) & 0xFC) | ((c >> 8) & 3);
    const uint32_t high = ((c >> 10) & 0x1F) << 3;
    return low | (middle << 8) | (high << 16);
}

uint32_t expandSecond(uint16_t c) {
    const uint32_t low = (c & 0x1F) << 3;
    const uint32_t middle = ((c >> 3) & 0xFC) | ((c >> 9) & 3);
    const uint32_t high = (c >> 11) << 3;
    return low | (middle << 8) | (high << 16);
}

void atcPalette(uint16_t c0, uint16_t c1, bool alphaBlock, uint32_t palette[4]) {
    const uint32_t first = expandFirst(c0);
    const uint32_t second = expandSecond(c1);
    const uint32_t alpha = alphaBlock ? 0 : kOpaque;
    if (c0 & kSubtractModeBit) {
        // Subtracted on whole packed words: a lane that goes below zero borrows from the next.
        palette[0] = 0;
        // The mask keeps a borrow out of the alpha byte. With c0 0x8000 and c1 0x0001, first is 0
        // and second is 8, so 0 - 2 gives 0xFFFFFE.
        palette[1] = ((first - (second >> 2)) & 0xFFFFFF) | alpha;
        palette[2] = first | alpha;
        palette[3] = second | alpha;
    } else {
        palette[0] = first | alpha;
        palette[1] = blendTwoThirds(first, second) | alpha;
        palette[2] = blendTwoThirds(second, first) | alpha;
        palette[3] = second | alpha;
    }
}

}  // namespace

void atitcDecode(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                 ATITCDecodeFlag decodeFlag) {
    // A flag that is neither of the two named here is decoded as interpolated alpha.
    const BlockAlpha alpha = decodeFlag == ATITCDecodeFlag::ATC_RGB              ? BlockAlpha::NONE
                             : decodeFlag == ATITCDecodeFlag::ATC_EXPLICIT_ALPHA ? BlockAlpha::EXPLICIT
                                                                                 : BlockAlpha::INTERPOLATED;
    decodeTextureBlocks(encodeData, decodeData, pixelsWidth, pixelsHeight, alpha, &atcPalette);
}

}  // namespace fern
