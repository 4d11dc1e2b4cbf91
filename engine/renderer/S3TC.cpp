#include "renderer/S3TC.h"

#include "renderer/TextureBlocks.h"

namespace fern {

namespace {

constexpr uint32_t kOpaque = 0xFF000000;

// RGB565 to a packed word with red in the low byte; green repeats its top bits, red and blue do not.
uint32_t expandEndpoint(uint16_t c) {
    const uint32_t red = (c >> 11) << 3;
    const uint32_t green = (((c >> 5) & 0x3F) << 2) | ((c >> 9) & 3);
    const uint32_t blue = (c & 0x1F) << 3;
    return red | (green << 8) | (blue << 16);
}

// Four colours when c0 > c1 or an alpha block follows, else three and transparent black.
void dxtPalette(uint16_t c0, uint16_t c1, bool alphaBlock, uint32_t palette[4]) {
    const uint32_t first = expandEndpoint(c0);
    const uint32_t second = expandEndpoint(c1);
    const uint32_t alpha = alphaBlock ? 0 : kOpaque;
    palette[0] = first | alpha;
    palette[1] = second | alpha;
    if (c0 > c1 || alphaBlock) {
        palette[2] = blendTwoThirds(first, second) | alpha;
        palette[3] = blendTwoThirds(second, first) | alpha;
    } else {
        palette[2] = blendHalf(first, second) | alpha;
        palette[3] = 0;
    }
}

}  // namespace

void s3tcDecode(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                S3TCDecodeFlag decodeFlag) {
    const BlockAlpha alpha = decodeFlag == S3TCDecodeFlag::DXT1   ? BlockAlpha::NONE
                             : decodeFlag == S3TCDecodeFlag::DXT3 ? BlockAlpha::EXPLICIT
                                                                  : BlockAlpha::INTERPOLATED;
    decodeTextureBlocks(encodeData, decodeData, pixelsWidth, pixelsHeight, alpha, &dxtPalette);
}

}  // namespace fern
