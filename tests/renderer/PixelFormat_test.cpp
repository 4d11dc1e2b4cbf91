/*
 * Checks the pixel converter and the upload table with small hand-computed inputs. Most
 * conversions go through a helper that runs the converter, copies the result into a vector and
 * settles who owns the buffer, while 16-bit results are then read back as whole words. Pairs that
 * have no conversion are tested against the converter directly, because there the returned pointer
 * itself is the point. The last test changes a default that outlives it and has to put it back.
 */
#include "renderer/PixelFormat.h"

#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace fern {
namespace {

using Bytes = std::vector<unsigned char>;

// Converts and hands back the result's bytes; frees a new buffer.
Bytes convert(const Bytes& in, PixelFormat from, PixelFormat to, PixelFormat* result = nullptr) {
    unsigned char* out = nullptr;
    ssize_t outLen = 0;
    const PixelFormat format = convertDataToFormat(in.data(), ssize_t(in.size()), from, to, &out, &outLen);
    if (result) *result = format;
    // The bytes are copied before the free below, so the returned vector never depends on the
    // converter's buffer.
    Bytes bytes(out, out + outLen);
    // With no rule for a pair, the converter returns the input pointer itself. That storage
    // belongs to the caller's vector, so only a different pointer may be freed.
    if (out != in.data()) std::free(out);
    return bytes;
}

// Reads one 16-bit pixel in the machine's own byte order, so expectations can be written as plain
// hex words. Copying avoids an unaligned or mistyped read; the caller must make sure the vector
// holds at least 2 * (pixel + 1) bytes.
uint16_t word(const Bytes& bytes, size_t pixel = 0) {
    uint16_t value;
    std::memcpy(&value, bytes.data() + 2 * pixel, 2);
    return value;
}

TEST(PixelFormatTest, UploadTableHoldsTheThirteenUploadableFormats) {
    const PixelFormatInfoMap& map = getPixelFormatInfoMap();
    EXPECT_EQ(map.size(), 13u);
    EXPECT_EQ(map.at(PixelFormat::BGRA8888).internalFormat, 0x80E1u);
    EXPECT_EQ(map.at(PixelFormat::RGBA4444).type, GLenum(GL_UNSIGNED_SHORT_4_4_4_4));
    EXPECT_EQ(map.at(PixelFormat::RGB888).bpp, 24);
    // A8 is listed without alpha.
    EXPECT_FALSE(map.at(PixelFormat::A8).alpha);
    EXPECT_TRUE(map.at(PixelFormat::AI88).alpha);
    const PixelFormatInfo& pvrtc = map.at(PixelFormat::PVRTC4A);
    EXPECT_EQ(pvrtc.internalFormat, GLenum(GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG));
    EXPECT_EQ(pvrtc.format, 0xFFFFFFFFu);
    EXPECT_TRUE(pvrtc.compressed);
    EXPECT_EQ(pvrtc.bpp, 4);
    for (PixelFormat absent :
         {PixelFormat::ETC, PixelFormat::S3TC_DXT1, PixelFormat::ATC_RGB, PixelFormat::AUTO}) {
        EXPECT_EQ(map.count(absent), 0u);
    }
}

TEST(PixelFormatTest, RgbaToEachSixteenBitLayoutPutsRedInTheTopBits) {
    const Bytes orange{255, 128, 0, 255};
    // Red 31, green 32, blue 0 / red 15, green 8, blue 0, alpha 15 / red 31, green 16, blue 0, alpha 1.
    EXPECT_EQ(word(convert(orange, PixelFormat::RGBA8888, PixelFormat::RGB565)), 0xFC00);
    // Each channel keeps its top four bits: 255 gives F, 128 gives 8, 0 gives 0 and alpha 255
    // gives F.
    EXPECT_EQ(word(convert(orange, PixelFormat::RGBA8888, PixelFormat::RGBA4444)), 0xF80F);
    EXPECT_EQ(word(convert(orange, PixelFormat::RGBA8888, PixelFormat::RGB5A1)), 0xFC01);
    // Alpha below half loses the 1-bit alpha and keeps its top nibble.
    EXPECT_EQ(word(convert({0, 0, 0, 127}, PixelFormat::RGBA8888, PixelFormat::RGB5A1)), 0x0000);
    EXPECT_EQ(word(convert({0, 0, 0, 127}, PixelFormat::RGBA8888, PixelFormat::RGBA4444)), 0x0007);
}

TEST(PixelFormatTest, LuminanceRoundsTheWeightedSum) {
    // Pure red gives (299 * 255 + 500) / 1000 = 76 in integer division. White has to come out at
    // exactly 255, which holds because the three weights add up to 1000.
    EXPECT_EQ(convert({255, 255, 255, 0, 0, 0, 255, 0, 0}, PixelFormat::RGB888, PixelFormat::I8),
              (Bytes{255, 0, 76}));
    // (299 * 10 + 587 * 20 + 114 * 30 + 500) / 1000 = 18.
    EXPECT_EQ(convert({10, 20, 30, 99}, PixelFormat::RGBA8888, PixelFormat::AI88), (Bytes{18, 99}));
    // 0.701 rounds up to 1.
    EXPECT_EQ(convert({0, 1, 1}, PixelFormat::RGB888, PixelFormat::I8), (Bytes{1}));
    EXPECT_EQ(convert({0, 1, 1, 255}, PixelFormat::RGBA8888, PixelFormat::I8), (Bytes{1}));
}

TEST(PixelFormatTest, EveryRuleOfEachDecodedLayout) {
    struct Case {
        PixelFormat from, to;
        Bytes in, out;
    };
    // In these rows a grey value is repeated into all three colour channels, a source without
    // alpha yields 255, and a target without alpha simply loses it.
    const Case cases[] = {
        {PixelFormat::I8, PixelFormat::RGBA8888, {200}, {200, 200, 200, 255}},
        {PixelFormat::I8, PixelFormat::RGB888, {200}, {200, 200, 200}},
        {PixelFormat::I8, PixelFormat::AI88, {200}, {200, 255}},
        {PixelFormat::AI88, PixelFormat::RGBA8888, {200, 7}, {200, 200, 200, 7}},
        {PixelFormat::AI88, PixelFormat::RGB888, {200, 7}, {200, 200, 200}},
        {PixelFormat::AI88, PixelFormat::A8, {200, 7}, {7}},
        {PixelFormat::AI88, PixelFormat::I8, {200, 7}, {200}},
        {PixelFormat::RGB888, PixelFormat::RGBA8888, {1, 2, 3}, {1, 2, 3, 255}},
        {PixelFormat::RGB888, PixelFormat::AI88, {255, 0, 0}, {76, 255}},
        {PixelFormat::RGBA8888, PixelFormat::RGB888, {1, 2, 3, 4}, {1, 2, 3}},
        {PixelFormat::RGBA8888, PixelFormat::A8, {1, 2, 3, 4}, {4}},
        {PixelFormat::RGBA8888, PixelFormat::I8, {255, 0, 0, 4}, {76}},
    };
    for (const Case& c : cases) {
        PixelFormat result;
        EXPECT_EQ(convert(c.in, c.from, c.to, &result), c.out) << int(c.from) << " -> " << int(c.to);
        EXPECT_EQ(result, c.to);
    }

    struct WordCase {
        PixelFormat from, to;
        Bytes in;
        uint16_t out;
    };
    // Channels are cut by dropping low bits, not rounded. For 0x80 into RGB5A1 each colour becomes
    // 16, so the word is 0x8000 + 0x0400 + 0x0020 + 1 = 0x8421, where the final 1 is the alpha
    // bit.
    const WordCase words[] = {
        {PixelFormat::I8, PixelFormat::RGB565, {0xFF}, 0xFFFF},
        {PixelFormat::I8, PixelFormat::RGBA4444, {0xA0}, 0xAAAF},
        {PixelFormat::I8, PixelFormat::RGB5A1, {0x80}, 0x8421},
        {PixelFormat::AI88, PixelFormat::RGB565, {0x80, 0}, 0x8410},
        {PixelFormat::AI88, PixelFormat::RGBA4444, {0xA0, 0x50}, 0xAAA5},
        {PixelFormat::AI88, PixelFormat::RGB5A1, {0x80, 0x80}, 0x8421},
        {PixelFormat::RGB888, PixelFormat::RGB565, {0xFF, 0, 0xFF}, 0xF81F},
        {PixelFormat::RGB888, PixelFormat::RGBA4444, {0x10, 0x20, 0x30}, 0x123F},
        {PixelFormat::RGB888, PixelFormat::RGB5A1, {0, 0xFF, 0}, 0x07C1},
    };
    for (const WordCase& c : words) {
        EXPECT_EQ(word(convert(c.in, c.from, c.to)), c.out) << int(c.from) << " -> " << int(c.to);
    }
}

TEST(PixelFormatTest, PairsWithoutARuleHandTheDataBackUnchanged) {
    struct Case {
        PixelFormat from, to;
    };
    const Case cases[] = {
        {PixelFormat::RGBA8888, PixelFormat::RGBA8888},
        {PixelFormat::RGBA8888, PixelFormat::AUTO},
        {PixelFormat::I8, PixelFormat::A8},
        {PixelFormat::RGB888, PixelFormat::A8},
        {PixelFormat::RGBA8888, PixelFormat::BGRA8888},
        {PixelFormat::RGB565, PixelFormat::RGBA8888},
        {PixelFormat::RGBA4444, PixelFormat::I8},
    };
    // Eight bytes are not a whole number of RGB888 pixels, yet the full length is expected back:
    // the partial-pixel cut applies only when a conversion really runs.
    const Bytes data{1, 2, 3, 4, 5, 6, 7, 8};
    for (const Case& c : cases) {
        unsigned char* out = nullptr;
        ssize_t outLen = 0;
        // The returned format is the source's, which is how a caller learns that the data was not
        // converted to the format it asked for.
        EXPECT_EQ(convertDataToFormat(data.data(), ssize_t(data.size()), c.from, c.to, &out, &outLen),
                  c.from);
        EXPECT_EQ(out, data.data());
        EXPECT_EQ(outLen, ssize_t(data.size()));
    }
}

TEST(PixelFormatTest, TrailingPartialPixelsAreDropped) {
    // Six bytes hold one whole RGBA pixel, so one alpha byte comes out and the 5 and 6 are
    // ignored. Two bytes of RGB888, below, hold no whole pixel and give an empty result.
    EXPECT_EQ(convert({1, 2, 3, 4, 5, 6}, PixelFormat::RGBA8888, PixelFormat::A8), (Bytes{4}));
    EXPECT_EQ(convert({9, 8, 7}, PixelFormat::AI88, PixelFormat::I8), (Bytes{9}));
    EXPECT_EQ(convert({1, 2}, PixelFormat::RGB888, PixelFormat::RGB565).size(), 0u);
}

TEST(PixelFormatTest, DefaultAlphaFormatStartsAutomatic) {
    EXPECT_EQ(getDefaultAlphaPixelFormat(), PixelFormat::AUTO);
    setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    EXPECT_EQ(getDefaultAlphaPixelFormat(), PixelFormat::RGBA4444);
    // The setting persists between calls, so leaving it at RGBA4444 would carry over into whatever
    // runs next in this process, including a repeat of this test.
    setDefaultAlphaPixelFormat(PixelFormat::AUTO);
}

}  // namespace
}  // namespace fern
