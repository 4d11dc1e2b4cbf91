/*
 * Checks that Image turns encoded files and raw pixels into pixel data with the expected render
 * format, size, alpha state and mip levels, and that it refuses input it cannot use. The fixtures
 * build most files in memory. LoadedImage tries to load the bytes it is given, its `ok` is tested
 * first, and the decoded image is then read through `->`, pixels() and level(). Version 2 PVR
 * files take their alpha state from a static flag on Image, so a test that sets the flag does so
 * before loading and puts it back to false afterwards. The ImageTest cases expect a device without
 * compressed or non-power-of-two texture support, while GatheredImageTest runs on the GL fixture.
 */
#include "renderer/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/FileUtils.h"
#include "renderer/ImageFixtures.h"
#include "support/GLTestFixture.h"
#include "support/LoadedImage.h"
#include "support/TemporaryFolder.h"

namespace fern {
namespace {

using fern_test::LoadedImage;
using image_fixtures::Bytes;
using image_fixtures::concat;
using image_fixtures::kRedPvrtcWord;
using image_fixtures::repeat;

// Four RGBA pixels, two rows of two, with colour already scaled by alpha. Scaling is c x (alpha +
// 1) >> 8: at alpha 128 a red of 200 gives 200 x 129 >> 8 = 100. Alpha 255 leaves a colour as it
// is, and alpha 0 turns any colour into 0.
const Bytes kPremultipliedRgba{100, 50, 25, 128, 255, 0, 0, 255, 0, 0, 0, 0, 10, 20, 30, 255};

TEST(ImageTest, RgbaPngIsPremultipliedAlsoWhenGzipped) {
    // The gzipped file has to give the same answers as the plain one, file type included: PNG is
    // reported, not the wrapping around it.
    for (const Bytes& file : {image_fixtures::rgbaPng(), image_fixtures::gzip(image_fixtures::rgbaPng())}) {
        LoadedImage image(file);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image->getFileType(), Image::Format::PNG);
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_EQ(image->getWidth(), 2);
        EXPECT_EQ(image->getHeight(), 2);
        EXPECT_TRUE(image->hasPremultipliedAlpha());
        EXPECT_FALSE(image->isCompressed());
        EXPECT_EQ(image.pixels(), kPremultipliedRgba);
    }
    // The first 8 bytes are the PNG signature alone. Detection wants more than that, so the load
    // fails before there is an image to decode.
    const Bytes png = image_fixtures::rgbaPng();
    EXPECT_FALSE(LoadedImage(Bytes(png.begin(), png.begin() + 8)).ok);
}

TEST(ImageTest, PngColourTypesMapToTheirRenderFormats) {
    struct Case {
        const char* name;
        image_fixtures::PngSpec spec;
        PixelFormat format;
        bool premultiplied;
        Bytes pixels;
    };
    // Of these cases, the ones that end as RGBA8888 are premultiplied; grey with alpha keeps its
    // 200 unscaled beside alpha 100. The palette case gives one transparency value for two
    // entries, so the second entry comes out opaque. Its first entry becomes 200 x 129 >> 8 = 100,
    // then 50 and 25. The 2-bit row packs four pixels into one byte: 0x1B is 00 01 10 11. 16-bit
    // samples keep their high byte, so 0x1234 becomes 0x12.
    const Case cases[] = {
        {"palette with transparency",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {{200, 100, 50}, {10, 20, 30}}, {128}},
         PixelFormat::RGBA8888,
         true,
         {100, 50, 25, 128, 10, 20, 30, 255}},
        // 2-bit grey 0, 1, 2, 3 spread to 0, 85, 170, 255.
        {"2-bit grey", {4, 1, PNG_COLOR_TYPE_GRAY, 2, {0x1B}}, PixelFormat::I8, false, {0, 85, 170, 255}},
        {"16-bit RGB",
         {1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}},
         PixelFormat::RGB888,
         false,
         {0x12, 0x56, 0x9A}},
        {"grey and alpha",
         {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 100}},
         PixelFormat::AI88,
         false,
         {200, 100}},
        // 128 x (127 + 1) >> 8 = 64, where 128 x 127 / 255 would give 63.
        {"RGBA at alpha 127",
         {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {128, 128, 255, 127}},
         PixelFormat::RGBA8888,
         true,
         {64, 64, 127, 127}},
        {"interlaced RGB",
         {3, 3, PNG_COLOR_TYPE_RGB, 8, Bytes(27, 7), {}, {}, true},
         PixelFormat::RGB888,
         false,
         Bytes(27, 7)},
    };
    for (const Case& c : cases) {
        LoadedImage image(image_fixtures::encodePng(c.spec));
        // A failed load ends the whole test here, as the lines below read the image. The case's
        // name tells which row of the table it was.
        ASSERT_TRUE(image.ok) << c.name;
        EXPECT_EQ(image->getRenderFormat(), c.format) << c.name;
        EXPECT_EQ(image->hasPremultipliedAlpha(), c.premultiplied) << c.name;
        EXPECT_EQ(image.pixels(), c.pixels) << c.name;
    }
}

TEST(ImageTest, JpegGreyAndColour) {
    LoadedImage grey(image_fixtures::flatJpeg(8, 8, {90}));
    ASSERT_TRUE(grey.ok);
    EXPECT_EQ(grey->getFileType(), Image::Format::JPG);
    EXPECT_EQ(grey->getRenderFormat(), PixelFormat::I8);
    // One byte for each of the 8 x 8 pixels, so index 63 is the last one. JPEG is lossy, which is
    // why values are compared within a small distance rather than exactly.
    EXPECT_EQ(grey->getDataLen(), 64);
    EXPECT_NEAR(grey->getData()[63], 90, 2);

    LoadedImage colour(image_fixtures::flatJpeg(16, 8, {200, 40, 90}));
    ASSERT_TRUE(colour.ok);
    EXPECT_EQ(colour->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_EQ(colour->getWidth(), 16);
    EXPECT_EQ(colour->getHeight(), 8);
    EXPECT_EQ(colour->getDataLen(), 16 * 8 * 3);
    EXPECT_FALSE(colour->hasPremultipliedAlpha());
    // The last pixel starts 3 bytes before the end, at 384 - 3 = 381. Reading it there also shows
    // that the rows follow each other without padding.
    const unsigned char* last = colour->getData() + colour->getDataLen() - 3;
    EXPECT_NEAR(last[0], 200, 3);
    EXPECT_NEAR(last[1], 40, 3);
    EXPECT_NEAR(last[2], 90, 3);
}

// A progressive grey JPEG with more scans of no data before its end: each a scan header of 10 bytes
// asking for the first bits of the DC coefficients again.
Bytes jpegWithEmptyScans(int side, int emptyScans) {
    Bytes file = image_fixtures::encodeJpeg(side, side, 1, Bytes(size_t(side) * side, 90), 75, true);
    // The marker FF DA, then a length of 8 that counts its own two bytes but not the marker: 2 + 8
    // = 10 bytes. No coded data follows, so the next marker comes at once.
    const Bytes emptyScan{0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00};
    Bytes scans;
    for (int i = 0; i < emptyScans; ++i) scans.insert(scans.end(), emptyScan.begin(), emptyScan.end());
    // The last two bytes of a JPEG are its end marker. The scans go in before it, since a decoder
    // stops there and would not see anything placed after it.
    file.insert(file.end() - 2, scans.begin(), scans.end());
    return file;
}

int scansIn(const Bytes& file) {
    int scans = 0;
    // Counting the byte pair is enough: inside coded data a JPEG encoder writes 0 after an FF
    // byte, so FF DA does not turn up there by chance. Comparing i + 1 with the size, rather than
    // i with size - 1, keeps an empty file from wrapping around.
    for (size_t i = 0; i + 1 < file.size(); ++i) scans += file[i] == 0xFF && file[i + 1] == 0xDA;
    return scans;
}

// Every scan walks every block of the image, data or not: a file of thousands of empty scans took
// minutes to decode. No encoder writes more than a few dozen scans; a file with more than 300 is refused
// when its 301st begins.
TEST(ImageTest, JpegWithMoreScansThanAnyRealFileIsRefused) {
    // The encoder's own scans count towards the limit, so they are measured first and subtracted
    // below. If it wrote 6, then 294 empty ones make exactly 300 and 295 make 301. More than one
    // scan also confirms that the file really is progressive.
    const int encoderScans = scansIn(jpegWithEmptyScans(64, 0));
    ASSERT_GT(encoderScans, 1);
    const struct {
        const char* name;
        Bytes file;
        bool loads;
    } cases[] = {
        {"300 scans", jpegWithEmptyScans(64, 300 - encoderScans), true},
        {"301 scans", jpegWithEmptyScans(64, 301 - encoderScans), false},
        // 100 KB of empty scans over 2048 x 2048 pixels.
        {"thousands of scans", jpegWithEmptyScans(2048, 6000), false},
    };
    for (const auto& c : cases) {
        // The refusal is reported on standard output, so capture has to begin before the load. It
        // is ended right after, before the checks, so that their own messages are not swallowed.
        testing::internal::CaptureStdout();
        LoadedImage image(c.file);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(image.ok, c.loads) << c.name;
        if (c.loads) {
            // Index 4095 is the last pixel of the 64 x 64 image: the added scans must leave the
            // picture as it was.
            EXPECT_NEAR(image->getData()[64 * 64 - 1], 90, 2) << c.name;
        } else {
            EXPECT_NE(output.find("Image: the JPEG data has more than 300 scans"), std::string::npos)
                << c.name << ": " << output;
        }
    }
}

TEST(ImageTest, TiffComesOutPremultipliedRgbaTopRowFirst) {
    // One pixel wide and two high, so a flipped image would give 4, 5, 6 first. The file has no
    // alpha, and each pixel gains an opaque 255.
    LoadedImage rgb(image_fixtures::encodeTiff(1, 2, 3, {1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(rgb.ok);
    EXPECT_EQ(rgb->getFileType(), Image::Format::TIFF);
    EXPECT_EQ(rgb->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(rgb->hasPremultipliedAlpha());
    EXPECT_EQ(rgb.pixels(), (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));

    LoadedImage rgba(image_fixtures::encodeTiff(2, 1, 4, {200, 100, 50, 128, 10, 20, 30, 255}));
    ASSERT_TRUE(rgba.ok);
    EXPECT_EQ(rgba->getWidth(), 2);
    const Bytes pixels = rgba.pixels();
    // 200 at alpha 128 is 100.4 in exact arithmetic, and a distance of 1 allows for either way of
    // rounding. Alpha itself is not scaled, and the opaque second pixel has nothing to round, so
    // both are compared exactly.
    EXPECT_NEAR(pixels[0], 100, 1);
    EXPECT_EQ(pixels[3], 128);
    EXPECT_EQ(Bytes(pixels.begin() + 4, pixels.end()), (Bytes{10, 20, 30, 255}));
}

TEST(ImageTest, WebpKeepsStraightAlpha) {
    const Bytes rgba{200, 100, 50, 128, 255, 0, 0, 255, 0, 0, 255, 0, 10, 20, 30, 255};
    LoadedImage image(image_fixtures::losslessWebp(2, 2, rgba));
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image->getFileType(), Image::Format::WEBP);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    const Bytes pixels = image.pixels();
    // Fully transparent pixels may lose their colour in lossless encoding; the others are exact.
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 8), Bytes(rgba.begin(), rgba.begin() + 8));
    // Byte 11 is 2 x 4 + 3, the alpha of the third pixel. Its colour, bytes 8 to 10, is left out
    // of the comparison.
    EXPECT_EQ(pixels[11], 0);
    EXPECT_EQ(Bytes(pixels.begin() + 12, pixels.end()), Bytes(rgba.begin() + 12, rgba.end()));
}

// Each byte holds its own offset modulo 256, so a value read back tells where in the file's data
// it came from.
Bytes counting(size_t n) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(i);
    return bytes;
}

TEST(ImageTest, PvrVersion2LevelsPointIntoTheDataAndFollowTheProcessFlag) {
    // 4 x 4, 2 x 2 and 1 x 1 RGBA8888 levels: 64 + 16 + 4 bytes.
    const Bytes file = image_fixtures::pvr2(4, 4, 0x12, counting(84));
    for (bool premultiplied : {false, true}) {
        // The flag is static and is read for the file being loaded, so it has to be set before
        // LoadedImage is made. The same bytes then give either answer.
        Image::setPVRImagesHavePremultipliedAlpha(premultiplied);
        LoadedImage image(file);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image->getFileType(), Image::Format::PVR);
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_EQ(image->hasPremultipliedAlpha(), premultiplied);
        ASSERT_EQ(image->getNumberOfMipmaps(), 3);
        EXPECT_EQ(image->getMipmaps()[0].address, image->getData());
        // Levels lie back to back: the first takes 4 x 4 x 4 = 64 bytes and the second 16, so the
        // third starts at 80. That is why its four bytes read 80 to 83. The addresses point into
        // the image's own data and are not separate allocations.
        EXPECT_EQ(image->getMipmaps()[1].address, image->getData() + 64);
        EXPECT_EQ(image->getMipmaps()[1].len, 16);
        EXPECT_EQ(image->getMipmaps()[2].len, 4);
        EXPECT_EQ(image.level(2), (Bytes{80, 81, 82, 83}));
    }
    // The flag outlives this test, and later tests count on it being false.
    Image::setPVRImagesHavePremultipliedAlpha(false);
}

TEST(ImageTest, PvrtcWithoutGpuSupportIsDecodedToRgba) {
    // The rest of the test depends on this: with PVRTC support on the device, the data would have
    // no need to be decoded.
    ASSERT_EQ(Image::getDevicePixelFormat(PixelFormat::PVRTC4A), PixelFormat::RGBA8888);
    LoadedImage v2(image_fixtures::pvr2(8, 8, 0x19, repeat(kRedPvrtcWord, 4)));
    ASSERT_TRUE(v2.ok);
    EXPECT_EQ(v2->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_FALSE(v2->isCompressed());
    ASSERT_EQ(v2->getNumberOfMipmaps(), 1);
    EXPECT_EQ(v2->getData(), v2->getMipmaps()[0].address);
    EXPECT_EQ(v2.pixels(), repeat({255, 0, 0, 255}, 64));

    // Version 3 with two levels: 8 x 8 and 4 x 4, each stored as at least 2 x 2 words.
    LoadedImage v3(
        image_fixtures::pvr3(8, 8, image_fixtures::kPvr3PVRTC4RGBA, 2, 0, repeat(kRedPvrtcWord, 8)));
    ASSERT_TRUE(v3.ok);
    ASSERT_EQ(v3->getNumberOfMipmaps(), 2);
    // 256 is 8 x 8 x 4, the first level alone. The second level's 64 bytes are reached through its
    // mipmap entry, unlike the DDS case below, where the length covers all levels.
    EXPECT_EQ(v3->getDataLen(), 256);
    EXPECT_EQ(v3.level(1), repeat({255, 0, 0, 255}, 16));
}

TEST(ImageTest, PvrVersion3ReadsItsOwnPremultipliedFlagAndSkipsMetadata) {
    // Set to the opposite of what the file says: a version 3 file whose flags are 0 must still
    // come out as not premultiplied.
    Image::setPVRImagesHavePremultipliedAlpha(true);
    LoadedImage plain(image_fixtures::pvr3(1, 2, image_fixtures::kPvr3RGBA8888, 1, 0, counting(8), 5));
    ASSERT_TRUE(plain.ok);
    EXPECT_FALSE(plain->hasPremultipliedAlpha());
    EXPECT_EQ(plain->getWidth(), 1);
    EXPECT_EQ(plain->getHeight(), 2);
    // The file carries 5 bytes of metadata ahead of its pixels. If they were not skipped, the
    // counting bytes would not start at 0.
    EXPECT_EQ(plain.pixels(), counting(8));
    Image::setPVRImagesHavePremultipliedAlpha(false);

    // A declared count of 0 still reads the one level there is.
    LoadedImage flagged(image_fixtures::pvr3(1, 1, image_fixtures::kPvr3RGBA8888, 0, 2, counting(4)));
    ASSERT_TRUE(flagged.ok);
    // The process flag is false again by now, so the answer comes from the flags value 2 given to
    // the file.
    EXPECT_TRUE(flagged->hasPremultipliedAlpha());
    EXPECT_EQ(flagged->getNumberOfMipmaps(), 1);
}

// A differential ETC1 block: (134, 2, 255) in its upper half, (101, 2, 255) in its lower half.
const Bytes kEtcBlock{0x84, 0x00, 0xF8, 0x03, 0, 0, 0, 0};

TEST(ImageTest, EtcIsDecodedToRgb888FromPkmAndPvr) {
    LoadedImage pkm(image_fixtures::pkm(4, 4, kEtcBlock));
    ASSERT_TRUE(pkm.ok);
    EXPECT_EQ(pkm->getFileType(), Image::Format::ETC);
    EXPECT_EQ(pkm->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_TRUE(pkm->hasPremultipliedAlpha());
    EXPECT_EQ(Bytes(pkm->getData(), pkm->getData() + 3), (Bytes{134, 2, 255}));
    // Offset 45 is 15 x 3, the last of the 16 pixels, which lies in the block's lower half; offset
    // 0 above lies in its upper half.
    EXPECT_EQ(Bytes(pkm->getData() + 45, pkm->getData() + 48), (Bytes{101, 2, 255}));

    // In a PVR an 8 x 8 level takes 2 x 2 blocks.
    LoadedImage pvr(image_fixtures::pvr3(8, 8, image_fixtures::kPvr3ETC1, 1, 0, repeat(kEtcBlock, 4)));
    ASSERT_TRUE(pvr.ok);
    EXPECT_EQ(pvr->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_EQ(pvr->getDataLen(), 8 * 8 * 3);
    // 8 x 3 x 7 = 168 is the start of the bottom row. It belongs to the second row of blocks, so a
    // decoder that misplaced blocks or rows would show a different colour here.
    EXPECT_EQ(Bytes(pvr->getData() + 8 * 3 * 7, pvr->getData() + 8 * 3 * 7 + 3), (Bytes{101, 2, 255}));
}

TEST(ImageTest, DdsLevelsAreDecodedOneAfterAnother) {
    using image_fixtures::dxt1Block;
    // 4 x 4, 2 x 2 and 1 x 1 levels each take one block; levels under 4 pixels decode to zero.
    LoadedImage image(image_fixtures::dds(4, 4, 3, "DXT1", repeat(dxt1Block(0xF800), 3)));
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image->getFileType(), Image::Format::S3TC);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    ASSERT_EQ(image->getNumberOfMipmaps(), 3);
    EXPECT_EQ(image->getDataLen(), 64 + 16 + 4);
    // 0xF800 is full red in 5-6-5 bits. The five bits are shifted up without filling the low ones,
    // 31 << 3 = 248, so the result is not 255.
    EXPECT_EQ(image.level(0), repeat({248, 0, 0, 255}, 16));
    EXPECT_EQ(image->getMipmaps()[1].address, image->getData() + 64);
    EXPECT_EQ(image.level(1), Bytes(16, 0));
    EXPECT_EQ(image.level(2), Bytes(4, 0));

    // A declared level count of 0 still gives one level.
    LoadedImage single(image_fixtures::dds(4, 4, 0, "DXT1", dxt1Block(0x001F)));
    ASSERT_TRUE(single.ok);
    EXPECT_EQ(single->getNumberOfMipmaps(), 1);
    EXPECT_EQ(single.pixels(), repeat({0, 0, 248, 255}, 16));

    // An unknown code still loads, as transparent black.
    LoadedImage unknown(image_fixtures::dds(4, 4, 1, "ABCD", Bytes(16, 0xFF)));
    ASSERT_TRUE(unknown.ok);
    EXPECT_EQ(unknown.pixels(), Bytes(64, 0));
}

// Each side halves down to 1 on its own: the levels go on until both sides are 1, however long the other
// side stays above it.
TEST(ImageTest, BlockLevelsGoOnUntilBothSidesAreOne) {
    const struct {
        uint32_t width, height;
        // 8 x 2 goes 8 x 2, 4 x 1, 2 x 1, 1 x 1: four levels, though the height reaches 1 at the
        // second. 16 x 1 takes five. The swapped pair 2 x 8 checks that neither side is favoured.
        int levels;
    } cases[] = {{8, 2, 4}, {2, 8, 4}, {16, 1, 5}, {4, 4, 3}};
    for (const auto& c : cases) {
        uint32_t blocks = 0;
        for (uint32_t w = c.width, h = c.height, i = 0; i < uint32_t(c.levels);
             ++i, w = std::max(w / 2, 1u), h = std::max(h / 2, 1u)) {
            // A level takes whole 4 x 4 blocks, so each side is rounded up. For 8 x 2 the levels
            // need 2 + 1 + 1 + 1 = 5 blocks, and the file is given exactly that many.
            blocks += ((w + 3) / 4) * ((h + 3) / 4);
        }
        LoadedImage image(image_fixtures::dds(c.width, c.height, c.levels, "DXT1",
                                              repeat(image_fixtures::dxt1Block(0xF800), int(blocks))));
        ASSERT_TRUE(image.ok) << c.width << " x " << c.height;
        ASSERT_EQ(image->getNumberOfMipmaps(), c.levels) << c.width << " x " << c.height;
        uint32_t w = c.width, h = c.height;
        for (int i = 0; i < c.levels; ++i, w = std::max(w / 2, 1u), h = std::max(h / 2, 1u)) {
            // Decoded lengths follow the pixels, not the blocks: 64, 16, 8 and 4 bytes for 8 x 2.
            EXPECT_EQ(image->getMipmaps()[i].len, int(w * h * 4))
                << c.width << " x " << c.height << ", level " << i;
        }
    }
}

TEST(ImageTest, KtxAtcLevelsSkipTheirSizeWords) {
    const Bytes block{0x1F, 0x00, 0x00, 0xF8, 0, 0, 0, 0};  // code 0: the first endpoint everywhere
    LoadedImage image(image_fixtures::ktx(4, 4, 0x8C92, {block, block}, 8));
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image->getFileType(), Image::Format::ATITC);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    ASSERT_EQ(image->getNumberOfMipmaps(), 2);
    EXPECT_EQ(image.level(0), repeat({248, 4, 0, 255}, 16));
    // The second level is 2 x 2, so 16 bytes. Being under 4 pixels a side it decodes to zero, as
    // the small DDS levels do.
    EXPECT_EQ(image.level(1), Bytes(16, 0));
}

TEST(ImageTest, TgaFormatsBySizeOfPixel) {
    using image_fixtures::tga;
    LoadedImage rgba(tga(2, 1, 1, 32, 0, {3, 2, 1, 4}));
    ASSERT_TRUE(rgba.ok);
    EXPECT_EQ(rgba->getFileType(), Image::Format::TGA);
    EXPECT_EQ(rgba->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_FALSE(rgba->hasPremultipliedAlpha());
    // The file stores blue first, so 3, 2, 1, 4 comes out as 1, 2, 3, 4, with alpha staying last.
    EXPECT_EQ(rgba.pixels(), (Bytes{1, 2, 3, 4}));

    LoadedImage grey(tga(3, 2, 1, 8, 0, {7, 9}));
    ASSERT_TRUE(grey.ok);
    EXPECT_EQ(grey->getRenderFormat(), PixelFormat::I8);

    // The file's A1 R5 G5 B5 words become R5 G5 B5 A1; without attribute bits every pixel is opaque.
    auto word = [](const LoadedImage& image, int i) {
        uint16_t value;
        // Copied rather than read through a cast pointer, which needs no alignment of the data and
        // breaks no aliasing rule.
        std::memcpy(&value, image->getData() + 2 * i, 2);
        return value;
    };
    // The bytes 00 FC are the little-endian word 0xFC00: alpha 1 and red 31. Moving alpha to the
    // lowest bit gives 0xF801. The second word, 0x001F, is blue 31 with alpha 0, and shifting it
    // up by one gives 0x003E.
    LoadedImage withAlpha(tga(2, 2, 1, 16, 0x01, {0x00, 0xFC, 0x1F, 0x00}));
    ASSERT_TRUE(withAlpha.ok);
    EXPECT_EQ(withAlpha->getRenderFormat(), PixelFormat::RGB5A1);
    EXPECT_EQ(word(withAlpha, 0), 0xF801);
    EXPECT_EQ(word(withAlpha, 1), 0x003E);
    LoadedImage opaque(tga(2, 1, 1, 16, 0x00, {0x1F, 0x00}));
    ASSERT_TRUE(opaque.ok);
    // The same blue word as above, but with no attribute bits declared: 0x3E gains the alpha bit
    // and becomes 0x3F.
    EXPECT_EQ(word(opaque, 0), 0x003F);

    // A depth of 15 bits is refused, and so is a grey image of 16 bits.
    EXPECT_FALSE(LoadedImage(tga(2, 1, 1, 15, 0, {0, 0})).ok);
    EXPECT_FALSE(LoadedImage(tga(3, 1, 1, 16, 0, {0, 0})).ok);
}

TEST(ImageTest, RawDataIsCopiedWhenItCoversTheSize) {
    const Bytes white(16, 0xFF);
    Image* image = new Image();
    EXPECT_TRUE(image->initWithRawData(white.data(), 16, 2, 2, 8, false));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(image->getDataLen(), 16);
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    EXPECT_EQ(image->getFileType(), Image::Format::UNKNOWN);
    // The image holds a copy, so the caller may free or change its own buffer afterwards.
    EXPECT_NE(image->getData(), white.data());
    image->release();

    image = new Image();
    EXPECT_FALSE(image->initWithRawData(white.data(), 16, 0, 2, 8, false));
    // 2 x 2 pixels of 4 bytes need 16, and one byte less is refused.
    EXPECT_FALSE(image->initWithRawData(white.data(), 15, 2, 2, 8, false));
    // The product of two negative sides is positive, -2 x -2 x 4 = 16, and would match the length.
    // The sides therefore have to be checked on their own.
    EXPECT_FALSE(image->initWithRawData(white.data(), 16, -2, -2, 8, false));
    image->release();
}

TEST(ImageTest, FilesAreReadWithTheirPathRecorded) {
    fern_test::TemporaryFolder folder;
    const Bytes png = image_fixtures::rgbaPng();
    // Built from a range, not from a pointer, so the zero bytes inside the PNG do not cut the
    // string short.
    const std::string path = folder.write("picture.png", std::string(png.begin(), png.end()));

    Image* image = new Image();
    EXPECT_TRUE(image->initWithImageFile(path));
    EXPECT_EQ(image->getFilePath(), path);
    EXPECT_EQ(Bytes(image->getData(), image->getData() + image->getDataLen()), kPremultipliedRgba);
    image->release();

    image = new Image();
    EXPECT_TRUE(image->initWithImageFileThreadSafe(path));
    EXPECT_EQ(image->getFilePath(), path);
    image->release();

    image = new Image();
    EXPECT_FALSE(image->initWithImageFile(folder.file("missing.png")));
    image->release();
}

TEST(ImageTest, DetectionNeedsEnoughLeadingBytes) {
    struct Case {
        const char* name;
        Bytes bytes;
        Image::Format format;
    };
    // Version 2 is recognised by "PVR!" at offset 44, the last 4 of 52 bytes. The 51-byte case
    // drops the first byte, which also moves the tag to 43.
    Bytes pvr2(52, 0);
    std::memcpy(pvr2.data() + 44, "PVR!", 4);
    const Bytes pngSignature{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    // Pairs of rows sit on either side of a limit: PNG is known from 9 bytes but not 8, JPEG from
    // 5 but not 4, KTX from 4 but not 3. Input that is too short gives UNKNOWN.
    const Case cases[] = {
        {"png signature alone", pngSignature, Image::Format::UNKNOWN},
        {"png", concat(pngSignature, {0}), Image::Format::PNG},
        {"jpeg of 5 bytes", {0xFF, 0xD8, 0, 0, 0}, Image::Format::JPG},
        {"jpeg of 4 bytes", {0xFF, 0xD8, 0, 0}, Image::Format::UNKNOWN},
        {"tiff little-endian", {'I', 'I', 0x2A, 0, 0}, Image::Format::TIFF},
        {"tiff big-endian", {'M', 'M', 0, 0x2A, 0}, Image::Format::TIFF},
        {"webp", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 0}, Image::Format::WEBP},
        {"pvr2", pvr2, Image::Format::PVR},
        {"pvr2 of 51 bytes", Bytes(pvr2.begin() + 1, pvr2.end()), Image::Format::UNKNOWN},
        {"pvr3", concat({0x50, 0x56, 0x52, 0x03}, Bytes(48, 0)), Image::Format::PVR},
        {"pkm", image_fixtures::pkm(4, 4, {}), Image::Format::ETC},
        {"dds", {'D', 'D', 'S'}, Image::Format::S3TC},
        {"ktx", {0xAB, 'K', 'T', 'X'}, Image::Format::ATITC},
        {"ktx of 3 bytes", {0xAB, 'K', 'T'}, Image::Format::UNKNOWN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Image::detectFormat(c.bytes.data(), ssize_t(c.bytes.size())), c.format) << c.name;
    }
}

TEST(ImageTest, DeviceFormatsWithoutCompressedTextureSupport) {
    EXPECT_EQ(Image::getDevicePixelFormat(PixelFormat::PVRTC2), PixelFormat::RGBA8888);
    EXPECT_EQ(Image::getDevicePixelFormat(PixelFormat::ETC), PixelFormat::RGB888);
    EXPECT_EQ(Image::getDevicePixelFormat(PixelFormat::RGB565), PixelFormat::RGB565);
    // Unlike PVRTC and ETC, this compressed format is returned unchanged even here.
    EXPECT_EQ(Image::getDevicePixelFormat(PixelFormat::S3TC_DXT5), PixelFormat::S3TC_DXT5);
}

// With a gathered GPU the non-power-of-two check of version 2 passes; before, it refuses.
TEST(ImageTest, PvrVersion2NeedsPowerOfTwoSizesWithoutNpotSupport) {
    // 3 x 3 x 4 = 36, so the data is complete and the size alone is the reason for the refusal.
    EXPECT_FALSE(LoadedImage(image_fixtures::pvr2(3, 3, 0x12, counting(36))).ok);
}

// Adds nothing to the fixture: it gives these tests a suite name of their own and the fixture's
// set-up before each of them.
class GatheredImageTest : public GLTestFixture {};

TEST_F(GatheredImageTest, PvrVersion2WithNpotSizeLoadsWhenTheGpuTakesIt) {
    LoadedImage image(image_fixtures::pvr2(3, 3, 0x12, counting(36)));
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image->getWidth(), 3);
    EXPECT_EQ(image->getMipmaps()[0].len, 36);
}

// An image's shape is not limited: a row longer than this machine's largest texture side loads in every
// format (WebP stores at most 16,383 pixels a side), and so do raw pixels. The texture is what refuses it.
TEST_F(GatheredImageTest, ARowLongerThanAnyTextureSideLoadsInEveryFormat) {
    using namespace image_fixtures;
    constexpr int kWide = 16385;
    constexpr int kWebpWide = 16383;
    // One row of blocks: (16385 + 3) / 4 = 4097 blocks of 8 bytes. PKM, DDS and KTX can share it
    // because their contents are not compared, just the sizes.
    const Bytes blocks(size_t((kWide + 3) / 4) * 8, 0);
    struct Case {
        const char* name;
        Bytes file;
        int width;
    };
    const Case cases[] = {
        {"png", encodePng({kWide, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, Bytes(kWide * 4, 200)}), kWide},
        {"jpeg", encodeJpeg(kWide, 1, 1, Bytes(kWide, 90), 90), kWide},
        {"tiff", encodeTiff(kWide, 1, 3, Bytes(kWide * 3, 9)), kWide},
        {"webp", losslessWebp(kWebpWide, 1, Bytes(kWebpWide * 4, 200)), kWebpWide},
        {"pvr2", pvr2(kWide, 1, 0x12, Bytes(kWide * 4, 1)), kWide},
        {"pvr3", pvr3(kWide, 1, kPvr3RGBA8888, 1, 0, Bytes(kWide * 4, 1)), kWide},
        {"pkm", pkm(kWide, 1, blocks), kWide},
        {"dds", dds(kWide, 1, 1, "DXT1", blocks), kWide},
        {"ktx", ktx(kWide, 1, 0x8C92, {blocks}), kWide},
        {"tga", tga(2, kWide, 1, 32, 0, Bytes(kWide * 4, 1)), kWide},
        {"tga rle", tga(10, kWide, 1, 24, 0, {0xFF, 1, 2, 3}), kWide},
    };
    for (const Case& c : cases) {
        LoadedImage image(c.file);
        ASSERT_TRUE(image.ok) << c.name;
        EXPECT_EQ(image->getWidth(), c.width) << c.name;
        EXPECT_EQ(image->getHeight(), 1) << c.name;
    }

    const Bytes pixels(size_t(kWide) * 4, 7);
    // The same 65,540 bytes cover the image lying down and standing up, so both width and height
    // are tried beyond the limit.
    for (auto [width, height] : {std::pair{kWide, 1}, std::pair{1, kWide}}) {
        Image* raw = new Image();
        EXPECT_TRUE(raw->initWithRawData(pixels.data(), ssize_t(pixels.size()), width, height, 8));
        EXPECT_EQ(raw->getDataLen(), ssize_t(pixels.size()));
        raw->release();
    }
}

}  // namespace
}  // namespace fern
