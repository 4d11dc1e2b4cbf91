#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "renderer/ATITC.h"
#include "renderer/ETC1.h"
#include "renderer/PVRTC.h"
#include "renderer/S3TC.h"
#include "renderer/TGA.h"
#include "renderer/ImageFixtures.h"

namespace fern {
namespace {

using image_fixtures::Bytes;
using image_fixtures::putLittleEndian;
using Rgba = std::array<int, 4>;

Rgba pixelAt(const Bytes& rgba, int width, int x, int y) {
    const unsigned char* p = rgba.data() + 4 * (y * width + x);
    return {p[0], p[1], p[2], p[3]};
}

// A colour block: endpoints, then one 2-bit code per pixel (row-major).
Bytes colourBlock(uint16_t c0, uint16_t c1, const std::vector<int>& codes) {
    Bytes block(8, 0);
    putLittleEndian(block, 0, c0, 2);
    putLittleEndian(block, 2, c1, 2);
    uint32_t word = 0;
    for (size_t i = 0; i < codes.size(); ++i) word |= uint32_t(codes[i]) << (2 * i);
    putLittleEndian(block, 4, word, 4);
    return block;
}

// An interpolated alpha block: two endpoints, then one 3-bit code per pixel.
Bytes alphaBlock(int a0, int a1, const std::vector<int>& codes) {
    Bytes block(8, 0);
    uint64_t bits = uint64_t(a0) | (uint64_t(a1) << 8);
    for (size_t i = 0; i < codes.size(); ++i) bits |= uint64_t(codes[i]) << (16 + 3 * i);
    putLittleEndian(block, 0, bits, 8);
    return block;
}

Bytes decodeS3TC(const Bytes& blocks, int width, int height, S3TCDecodeFlag flag) {
    Bytes out(size_t(width) * height * 4, 0);
    s3tcDecode(blocks.data(), out.data(), width, height, flag);
    return out;
}

Bytes decodeATC(const Bytes& blocks, ATITCDecodeFlag flag) {
    Bytes out(64, 0);
    atitcDecode(blocks.data(), out.data(), 4, 4, flag);
    return out;
}

TEST(S3TCTest, DXT1FourColourBlockInterpolatesInThirds) {
    const Bytes out = decodeS3TC(colourBlock(0xFFFF, 0x0000, {0, 1, 2, 3}), 4, 4, S3TCDecodeFlag::DXT1);
    // 0xFFFF expands with zero low bits for red and blue, repeated top bits for green.
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (Rgba{248, 255, 248, 255}));
    EXPECT_EQ(pixelAt(out, 4, 1, 0), (Rgba{0, 0, 0, 255}));
    // (2 x 248) x 21 >> 6 = 162, (2 x 255) x 21 >> 6 = 167; 248 x 21 >> 6 = 81, 255 x 21 >> 6 = 83.
    EXPECT_EQ(pixelAt(out, 4, 2, 0), (Rgba{162, 167, 162, 255}));
    EXPECT_EQ(pixelAt(out, 4, 3, 0), (Rgba{81, 83, 81, 255}));
}

TEST(S3TCTest, DXT1EqualEndpointsGiveTheEndpointAndTransparentBlack) {
    const Bytes out = decodeS3TC(colourBlock(0xF800, 0xF800, {0, 1, 2, 3}), 4, 4, S3TCDecodeFlag::DXT1);
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (Rgba{248, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 4, 2, 0), (Rgba{248, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 4, 3, 0), (Rgba{0, 0, 0, 0}));
    // The second row starts at code 4 (0): the first endpoint.
    EXPECT_EQ(pixelAt(out, 4, 0, 1), (Rgba{248, 0, 0, 255}));
}

TEST(S3TCTest, DXT3TakesFourBitAlphaPerPixel) {
    Bytes alpha(8, 0);
    putLittleEndian(alpha, 0, 0x8F, 8);  // pixel 0: 0xF, pixel 1: 0x8
    const Bytes out = decodeS3TC(image_fixtures::concat(alpha, colourBlock(0x001F, 0x001F, {})), 4, 4,
                                 S3TCDecodeFlag::DXT3);
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (Rgba{0, 0, 248, 255}));
    EXPECT_EQ(pixelAt(out, 4, 1, 0), (Rgba{0, 0, 248, 136}));
    EXPECT_EQ(pixelAt(out, 4, 2, 0), (Rgba{0, 0, 248, 0}));
}

TEST(S3TCTest, DXT5AlphaTablesForBothEndpointOrders) {
    const Bytes colour = colourBlock(0x0000, 0x0000, {});
    Bytes out = decodeS3TC(image_fixtures::concat(alphaBlock(255, 0, {1, 2, 7, 0}), colour), 4, 4,
                           S3TCDecodeFlag::DXT5);
    EXPECT_EQ(pixelAt(out, 4, 0, 0)[3], 0);
    EXPECT_EQ(pixelAt(out, 4, 1, 0)[3], 218);
    EXPECT_EQ(pixelAt(out, 4, 2, 0)[3], 36);
    EXPECT_EQ(pixelAt(out, 4, 3, 0)[3], 255);

    // Four colours even though c0 <= c1: code 3 is a colour, not transparent black.
    out = decodeS3TC(image_fixtures::concat(alphaBlock(0, 255, {6, 7, 2}), colourBlock(0x0000, 0xFFFF, {3})),
                     4, 4, S3TCDecodeFlag::DXT5);
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (Rgba{162, 167, 162, 0}));
    EXPECT_EQ(pixelAt(out, 4, 1, 0)[3], 255);
    EXPECT_EQ(pixelAt(out, 4, 2, 0)[3], 51);
}

TEST(S3TCTest, LevelsSmallerThanABlockStayZero) {
    EXPECT_EQ(decodeS3TC(image_fixtures::dxt1Block(0xFFFF), 2, 2, S3TCDecodeFlag::DXT1), Bytes(16, 0));
    EXPECT_EQ(decodeS3TC(image_fixtures::dxt1Block(0xFFFF), 1, 1, S3TCDecodeFlag::DXT1), Bytes(4, 0));
}

TEST(S3TCTest, PartialEdgeBlocksAreSkippedSoLaterRowsStayAligned) {
    // 6 x 8: two blocks per row in the data, of which only the first is whole.
    using image_fixtures::dxt1Block;
    const Bytes blocks = image_fixtures::concat(image_fixtures::concat(dxt1Block(0xF800), dxt1Block(0x07E0)),
                                                image_fixtures::concat(dxt1Block(0x001F), dxt1Block(0xFFFF)));
    const Bytes out = decodeS3TC(blocks, 6, 8, S3TCDecodeFlag::DXT1);
    EXPECT_EQ(pixelAt(out, 6, 0, 0), (Rgba{248, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 6, 0, 4), (Rgba{0, 0, 248, 255}));
    EXPECT_EQ(pixelAt(out, 6, 4, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(out, 6, 5, 7), (Rgba{0, 0, 0, 0}));
}

TEST(ATITCTest, AdditiveModeSpreadsFromTheFirstToTheSecondEndpoint) {
    // First endpoint: low five bits 31 (bit 4 also feeds the middle byte); second: top five bits 31.
    const Bytes out = decodeATC(colourBlock(0x001F, 0xF800, {0, 1, 2, 3}), ATITCDecodeFlag::ATC_RGB);
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (Rgba{248, 4, 0, 255}));
    EXPECT_EQ(pixelAt(out, 4, 1, 0), (Rgba{162, 2, 81, 255}));
    EXPECT_EQ(pixelAt(out, 4, 2, 0), (Rgba{81, 1, 162, 255}));
    EXPECT_EQ(pixelAt(out, 4, 3, 0), (Rgba{0, 0, 248, 255}));
}

TEST(ATITCTest, SubtractiveModeStartsTransparentAndSubtractsAQuarter) {
    // c0 = mode bit + top field 16 -> (0, 0, 128); c1 low field 16 -> (128, 0, 0). (c0 - c1 / 4) borrows
    // across the packed bytes.
    const Bytes out = decodeATC(colourBlock(0xC000, 0x0010, {0, 1, 2, 3}), ATITCDecodeFlag::ATC_RGB);
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(out, 4, 1, 0), (Rgba{224, 255, 127, 255}));
    EXPECT_EQ(pixelAt(out, 4, 2, 0), (Rgba{0, 0, 128, 255}));
    EXPECT_EQ(pixelAt(out, 4, 3, 0), (Rgba{128, 0, 0, 255}));
}

TEST(ATITCTest, AlphaVariantsTakeAlphaFromTheirAlphaBlock) {
    Bytes explicitAlpha(8, 0);
    putLittleEndian(explicitAlpha, 0, 0x5, 8);
    Bytes out = decodeATC(image_fixtures::concat(explicitAlpha, colourBlock(0x001F, 0xF800, {3})),
                          ATITCDecodeFlag::ATC_EXPLICIT_ALPHA);
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (Rgba{0, 0, 248, 0x55}));
    out = decodeATC(image_fixtures::concat(alphaBlock(255, 0, {2}), colourBlock(0x001F, 0xF800, {0})),
                    ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA);
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (Rgba{248, 4, 0, 218}));
}

// ETC1 block bytes: colours, codewords and mode bits, then the pixel indices (4x + y, high bits above).
Bytes etcBlock(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t modes, uint32_t indices) {
    Bytes block{c0, c1, c2, modes, 0, 0, 0, 0};
    image_fixtures::putBigEndian(block, 4, indices, 4);
    return block;
}

TEST(ETC1Test, IndividualModeSideBySideSubBlocks) {
    // Bases (255, 0, 136) left and (0, 255, 136) right; tables 0 (2, 8) and 7 (47, 183).
    // Pixel (0,0) index 1, (3,0) index 3, (1,1) index 2, the rest 0.
    const Bytes block = etcBlock(0xF0, 0x0F, 0x88, 0x1C, 0x10201001);
    Bytes out(4 * 4 * 3);
    ASSERT_EQ(etc1DecodeImage(block.data(), out.data(), 4, 4, 3, 12), 0);
    auto at = [&](int x, int y) {
        const unsigned char* p = out.data() + 3 * (4 * y + x);
        return Rgba{p[0], p[1], p[2], 0};
    };
    EXPECT_EQ(at(0, 0), (Rgba{255, 8, 144, 0}));
    EXPECT_EQ(at(3, 0), (Rgba{0, 72, 0, 0}));
    EXPECT_EQ(at(1, 1), (Rgba{253, 0, 134, 0}));
    EXPECT_EQ(at(0, 1), (Rgba{255, 2, 138, 0}));
    EXPECT_EQ(at(2, 3), (Rgba{47, 255, 183, 0}));
}

TEST(ETC1Test, DifferentialModeStackedSubBlocksAndRGB565Output) {
    // Red 16 with delta -4, green 0, blue 31; flipped: top half base 1, bottom half base 2; all index 0 (+2).
    const Bytes block = etcBlock(0x84, 0x00, 0xF8, 0x03, 0);
    Bytes rgb(4 * 4 * 3);
    ASSERT_EQ(etc1DecodeImage(block.data(), rgb.data(), 4, 4, 3, 12), 0);
    EXPECT_EQ((Bytes{rgb[0], rgb[1], rgb[2]}), (Bytes{134, 2, 255}));
    const size_t bottom = 3 * (4 * 3 + 3);
    EXPECT_EQ((Bytes{rgb[bottom], rgb[bottom + 1], rgb[bottom + 2]}), (Bytes{101, 2, 255}));

    // A 3 x 1 image into 2-byte pixels with a padded stride: only the pixels inside are written.
    Bytes packed(8, 0xAA);
    ASSERT_EQ(etc1DecodeImage(block.data(), packed.data(), 3, 1, 2, 8), 0);
    EXPECT_EQ(packed, (Bytes{0x1F, 0x80, 0x1F, 0x80, 0x1F, 0x80, 0xAA, 0xAA}));
    EXPECT_EQ(etc1DecodeImage(block.data(), packed.data(), 1, 1, 4, 4), -1);
}

TEST(ETC1Test, PkmHeaderAllowsEncodedSizesUpToThreeLarger) {
    Bytes header = image_fixtures::pkm(5, 6, {}, 8, 8);
    EXPECT_TRUE(etc1PkmIsValid(header.data()));
    EXPECT_EQ(etc1PkmGetWidth(header.data()), 5u);
    EXPECT_EQ(etc1PkmGetHeight(header.data()), 6u);
    EXPECT_FALSE(etc1PkmIsValid(image_fixtures::pkm(4, 4, {}, 8, 4).data()));
    EXPECT_FALSE(etc1PkmIsValid(image_fixtures::pkm(8, 4, {}, 4, 4).data()));
    header[7] = 1;  // a format other than ETC1
    EXPECT_FALSE(etc1PkmIsValid(header.data()));
}

// PVRTC colour words: opaque colour A red (R5 31) in bits 15..1 and opaque colour B blue (B5 31) above.
constexpr uint32_t kRedBlue = (0x801Fu << 16) | 0xFC00u;

Bytes decodePVRTC(const Bytes& words, int width, int height, bool twoBit) {
    Bytes out(size_t(width) * height * 4, 0);
    EXPECT_EQ(pvrtcDecompress(words.data(), width, height, out.data(), twoBit), words.size());
    return out;
}

TEST(PVRTCTest, FourBitModulationStandardAndPunchThrough) {
    // Codes 0, 1, 2, 3 in the first row; standard steps are 0, 3/8, 5/8 and 1 of colour B.
    Bytes out =
        decodePVRTC(image_fixtures::repeat(image_fixtures::pvrtcWord(0xE4E4E4E4, kRedBlue), 4), 8, 8, false);
    EXPECT_EQ(pixelAt(out, 8, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 8, 1, 0), (Rgba{159, 0, 95, 255}));
    EXPECT_EQ(pixelAt(out, 8, 2, 0), (Rgba{95, 0, 159, 255}));
    EXPECT_EQ(pixelAt(out, 8, 3, 0), (Rgba{0, 0, 255, 255}));
    // Mode bit set: code 1 is half, code 2 half with alpha punched through.
    out = decodePVRTC(image_fixtures::repeat(image_fixtures::pvrtcWord(0xE4E4E4E4, kRedBlue | 1), 4), 8, 8,
                      false);
    EXPECT_EQ(pixelAt(out, 8, 1, 0), (Rgba{127, 0, 127, 255}));
    EXPECT_EQ(pixelAt(out, 8, 2, 0), (Rgba{127, 0, 127, 0}));
}

TEST(PVRTCTest, WordsAreTwiddledAndColoursBlendBetweenWordCentres) {
    // 16 x 8 at 4 bpp: 4 x 2 words. Word k holds colour A with red field 4k; modulation 0 shows A alone.
    Bytes words;
    for (uint32_t k = 0; k < 8; ++k)
        words = image_fixtures::concat(words, image_fixtures::pvrtcWord(0, 0x8000 | ((4 * k) << 10)));
    const Bytes out = decodePVRTC(words, 16, 8, false);
    auto expand = [](int v) { return (v << 3) | (v >> 2); };
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 4; ++i) {
            // y in the lowest address bit, x above it; the longer side's extra bit on top.
            const int k = (j & 1) | ((i & 1) << 1) | ((i >> 1) << 2);
            EXPECT_EQ(pixelAt(out, 16, 4 * i + 2, 4 * j + 2)[0], expand(4 * k)) << i << "," << j;
        }
    }
    // Halfway between the centres of words 0 (red 0) and 2 (red 8): (8 x 8) >> 6 + (8 x 8) >> 1 = 33.
    EXPECT_EQ(pixelAt(out, 16, 4, 2)[0], 33);
}

TEST(PVRTCTest, TwoBitDirectAndInterpolatedModulation) {
    // Direct: one bit per pixel, 1 picks colour B.
    Bytes out =
        decodePVRTC(image_fixtures::repeat(image_fixtures::pvrtcWord(0x00000002, kRedBlue), 4), 16, 8, true);
    EXPECT_EQ(pixelAt(out, 16, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 16, 1, 0), (Rgba{0, 0, 255, 255}));

    // Stored pixels of rows 0 and 2 are 1, of rows 1 and 3 are 0. Pixel (1, 0) lies between stored ones.
    struct Case {
        uint32_t modulation;
        Rgba pixel;
    };
    const Case cases[] = {
        {0x00FF00FE, {127, 0, 127, 255}},  // both directions: (8 + 8 + 0 + 0 + 2) / 4 = 4 eighths
        {0x00FF00FF, {255, 0, 0, 255}},    // vertical only: the 0s above and below
        {0x00EF00FF, {0, 0, 255, 255}},    // horizontal only: the 1s left and right
    };
    for (const Case& c : cases) {
        out = decodePVRTC(image_fixtures::repeat(image_fixtures::pvrtcWord(c.modulation, kRedBlue | 1), 4),
                          16, 8, true);
        EXPECT_EQ(pixelAt(out, 16, 1, 0), c.pixel) << std::hex << c.modulation;
        EXPECT_EQ(pixelAt(out, 16, 0, 0), (Rgba{0, 0, 255, 255}));
    }
}

TEST(PVRTCTest, SizesThatAreNotPowersOfTwoAreRefused) {
    Bytes out(12 * 8 * 4, 0x11);
    const Bytes words = image_fixtures::repeat(image_fixtures::pvrtcWord(0, kRedBlue), 8);
    EXPECT_EQ(pvrtcDecompress(words.data(), 12, 8, out.data(), false), 0u);
    EXPECT_EQ(pvrtcDecompress(words.data(), 0, 8, out.data(), false), 0u);
    EXPECT_EQ(out, Bytes(12 * 8 * 4, 0x11));
}

struct TGAResult {
    int status;
    Bytes pixels;
    int flipped;
};

TGAResult loadTGA(const Bytes& file) {
    ImageTGA* info = tgaLoadBuffer(file.data(), ssize_t(file.size()));
    TGAResult result{info->status, {}, info->flipped};
    if (info->status == TGA_OK) {
        result.pixels.assign(info->imageData,
                             info->imageData + size_t(info->width) * info->height * (info->pixelDepth / 8));
    }
    tgaDestroy(info);
    return result;
}

TEST(TGATest, TrueColourComesOutRGBInFileRowOrder) {
    using image_fixtures::tga;
    // Stored B, G, R: (10, 20, 30) then (40, 50, 60).
    EXPECT_EQ(loadTGA(tga(2, 2, 1, 24, 0, {30, 20, 10, 60, 50, 40})).pixels, (Bytes{10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(loadTGA(tga(2, 1, 1, 32, 0, {3, 2, 1, 4})).pixels, (Bytes{1, 2, 3, 4}));
    // Descriptor bit 5 reverses the rows.
    const TGAResult flipped = loadTGA(tga(3, 1, 3, 8, 0x20, {1, 2, 3}));
    EXPECT_EQ(flipped.pixels, (Bytes{3, 2, 1}));
    EXPECT_EQ(flipped.flipped, 0);
    // The image ID is skipped, not read as pixels.
    EXPECT_EQ(loadTGA(tga(3, 2, 1, 8, 0, {7, 8}, 5)).pixels, (Bytes{7, 8}));
}

TEST(TGATest, RunLengthPacketsRepeatOrCopyPixels) {
    using image_fixtures::tga;
    // 0x83: four copies of one pixel; 0x02: three literal pixels.
    const Bytes body{0x83, 9, 0x02, 1, 2, 3};
    EXPECT_EQ(loadTGA(tga(10, 7, 1, 8, 0, body)).pixels, (Bytes{9, 9, 9, 9, 1, 2, 3}));
    EXPECT_EQ(loadTGA(tga(10, 2, 1, 24, 0, {0x81, 3, 2, 1})).pixels, (Bytes{1, 2, 3, 1, 2, 3}));
    // A file that ends early keeps the pixels it has; the rest stay zero.
    const TGAResult truncated = loadTGA(tga(10, 5, 1, 8, 0, {0x01, 4, 5, 0x04, 6}));
    EXPECT_EQ(truncated.status, TGA_OK);
    EXPECT_EQ(truncated.pixels, (Bytes{4, 5, 6, 0, 0}));
}

TEST(TGATest, StatusTellsWhatIsWrong) {
    using image_fixtures::tga;
    struct Case {
        const char* name;
        Bytes file;
        int status;
    };
    const Case cases[] = {
        {"colour-mapped", tga(1, 1, 1, 8, 0, {0}), TGA_ERROR_INDEXED_COLOR},
        {"other type", tga(11, 1, 1, 8, 0, {0}), TGA_ERROR_COMPRESSED_FILE},
        {"short header", Bytes(17, 0), TGA_ERROR_MEMORY},
        {"short pixels", tga(2, 2, 2, 24, 0, Bytes(11, 0)), TGA_ERROR_READING_FILE},
        {"negative width", tga(2, -2, 2, 24, 0, Bytes(12, 0)), TGA_ERROR_READING_FILE},
        {"negative height", tga(10, 1, -32768, 8, 0, {}), TGA_ERROR_READING_FILE},
        {"pixels wider than 32 bits", tga(2, 1, 1, 40, 0, Bytes(5, 0)), TGA_ERROR_READING_FILE},
    };
    for (const Case& c : cases) EXPECT_EQ(loadTGA(c.file).status, c.status) << c.name;
    EXPECT_EQ(tgaLoadBuffer(nullptr, 10), nullptr);
}

}  // namespace
}  // namespace fern
