// Damaged files of every format: cut short at several points, with header fields that lie about sizes,
// offsets and counts, or with absurd dimensions. Each must fail with a log line (or, where the format
// tolerates a broken tail, load pixels that cover the size it reports), and never read out of bounds.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "renderer/Image.h"
#include "renderer/ImageFixtures.h"

namespace fern {
namespace {

using image_fixtures::Bytes;
using image_fixtures::concat;
using image_fixtures::putBigEndian;
using image_fixtures::putLittleEndian;
using image_fixtures::repeat;

// FAILS demands that loading returns false. MAY_LOAD accepts either result, but an image that
// loads must still pass the size check in expectDamageHandled.
enum class Outcome { FAILS, MAY_LOAD };

struct Damage {
    // Traced by expectDamageHandled, so a failure inside the loops tells which file caused it.
    std::string name;
    Bytes file;
    Outcome outcome;
};

// A format's valid sample, the length of its header and whether a cut after the header may still load.
struct Sample {
    const char* name;
    Bytes file;
    // Cuts shorter than this must fail, whatever tailCut allows. It can reach past the fixed
    // header: ktx counts 64 bytes plus the 4-byte size of its first level.
    size_t headerSize;
    Outcome tailCut;
};

std::vector<Sample> samples() {
    using namespace image_fixtures;
    // Each payload has the length its header calls for, so the cut alone does the damage. The pvr3
    // file holds 2x2 and 1x1 RGBA levels, 16 + 4 = 20 bytes, and 4 metadata bytes make its header
    // 52 + 4 = 56. The DXT5 file holds four 16-byte blocks and then one, 64 + 16. In the tga rle
    // body, 0x8F starts a run of 16 copies of the next pixel, which fills 4x4.
    return {
        {"png", rgbaPng(), 33, Outcome::FAILS},
        {"gzip", gzip(rgbaPng()), 10, Outcome::FAILS},
        {"jpeg", flatJpeg(16, 16, {200, 40, 90}), 20, Outcome::MAY_LOAD},
        {"tiff", encodeTiff(2, 2, 3, Bytes(12, 9)), 8, Outcome::FAILS},
        {"webp", losslessWebp(2, 2, Bytes(16, 200)), 20, Outcome::FAILS},
        {"pvr2", pvr2(4, 4, 0x12, Bytes(84, 1)), 52, Outcome::FAILS},
        {"pvr2 pvrtc", pvr2(8, 8, 0x19, repeat(kRedPvrtcWord, 4)), 52, Outcome::FAILS},
        {"pvr3", pvr3(2, 2, kPvr3RGBA8888, 2, 0, Bytes(20, 1), 4), 56, Outcome::FAILS},
        {"pvr3 etc", pvr3(8, 8, kPvr3ETC1, 1, 0, Bytes(32, 1)), 52, Outcome::FAILS},
        {"pkm", pkm(8, 8, Bytes(32, 1)), 16, Outcome::FAILS},
        {"dds", dds(8, 8, 2, "DXT5", Bytes(64 + 16, 1)), 128, Outcome::FAILS},
        {"ktx", ktx(8, 8, 0x87EE, {Bytes(64, 1), Bytes(16, 1)}), 68, Outcome::FAILS},
        {"tga", tga(2, 3, 2, 24, 0, Bytes(18, 1)), 18, Outcome::FAILS},
        {"tga rle", tga(10, 4, 4, 32, 0, {0x8F, 1, 2, 3, 4}), 18, Outcome::MAY_LOAD},
    };
}

std::vector<Damage> truncations() {
    std::vector<Damage> damages;
    for (const Sample& sample : samples()) {
        const size_t size = sample.file.size();
        // Cuts fall inside the header, right at its end and in the data. For pkm, 16 + 32 = 48
        // bytes long, they are 1, 8, 15, 16, 24 and 47.
        for (size_t cut : {size_t(1), sample.headerSize / 2, sample.headerSize - 1, sample.headerSize,
                           size / 2, size - 1}) {
            // A cut as long as the file removes nothing, so it would not be damage.
            if (cut >= size) continue;
            // Decided by the length of the cut, not by its place in the list: the tga rle file has
            // 23 bytes, so half of it is 11, which lies inside the 18-byte header and must fail.
            const Outcome outcome = cut >= sample.headerSize ? sample.tailCut : Outcome::FAILS;
            damages.push_back({std::string(sample.name) + " cut to " + std::to_string(cut),
                               Bytes(sample.file.begin(), sample.file.begin() + cut), outcome});
        }
    }
    return damages;
}

// Takes the file by value, so the samples shared in lies() stay intact and calls can be nested to
// change two fields. The value is written little-endian over width bytes, and nothing checks that
// offset + width lies within the file.
Bytes with(Bytes file, size_t offset, uint64_t value, int width) {
    putLittleEndian(file, offset, value, width);
    return file;
}

// A PNG whose header chunk claims another size, with its checksum made right so the claim is believed.
Bytes pngSized(uint32_t width, uint32_t height) {
    Bytes file = image_fixtures::rgbaPng();
    putBigEndian(file, 16, width, 4);
    putBigEndian(file, 20, height, 4);
    // The checksum covers the chunk's 4-byte type at 12 and its 13 data bytes, 17 in all, and so
    // must be computed after both sizes are written.
    putBigEndian(file, 29, uint32_t(crc32(0, file.data() + 12, 17)), 4);
    return file;
}

// A JPEG whose frame header claims another size.
Bytes jpegSized(uint16_t width, uint16_t height) {
    Bytes file = image_fixtures::flatJpeg(16, 16, {200, 40, 90});
    // Starts after the two-byte start marker and looks for the baseline frame header, FF C0. Two
    // length bytes and one precision byte follow it, which puts the height at i + 5 and the width
    // at i + 7; the loop bound keeps i + 8 inside the file.
    for (size_t i = 2; i + 9 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            putBigEndian(file, i + 5, height, 2);
            putBigEndian(file, i + 7, width, 2);
            break;
        }
    }
    return file;
}

// The first directory entry with the tag, in a little-endian TIFF.
Bytes tiffWidth(uint32_t width) {
    Bytes file = image_fixtures::encodeTiff(2, 2, 3, Bytes(12, 9));
    // Bytes 4 to 7 give the offset of the directory: a 2-byte entry count, then 12-byte entries
    // with the tag at 0, the type at 2 and the value at 8. libtiff writes in the host's byte
    // order, so these reads need a little-endian host.
    const uint32_t directory = file[4] | (file[5] << 8) | (file[6] << 16) | (uint32_t(file[7]) << 24);
    const int entries = file[directory] | (file[directory + 1] << 8);
    for (int i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + 12 * i;
        if ((file[entry] | (file[entry + 1] << 8)) == 256) {
            // A width stored as a 16-bit SHORT could not hold 0xFFFFFFFF, so the type is changed
            // along with the value.
            putLittleEndian(file, entry + 2, 4, 2);  // LONG
            putLittleEndian(file, entry + 8, width, 4);
        }
    }
    return file;
}

// Every case must fail except the JPEG taller than its data, whose missing rows a decoder may
// tolerate.
std::vector<Damage> lies() {
    using namespace image_fixtures;
    const Bytes pvr2File = pvr2(4, 4, 0x12, Bytes(84, 1));
    const Bytes pvr3File = pvr3(2, 2, kPvr3RGBA8888, 2, 0, Bytes(20, 1), 4);
    const Bytes ddsFile = dds(8, 8, 2, "DXT5", Bytes(80, 1));
    const Bytes ktxFile = ktx(8, 8, 0x87EE, {Bytes(64, 1), Bytes(16, 1)});
    const Bytes webp = losslessWebp(2, 2, Bytes(16, 200));
    Bytes fnz(16, 0);
    std::memcpy(fnz.data(), "FNZ!", 4);
    // Claims 1000 bytes, while only 8 follow the 16-byte header.
    putBigEndian(fnz, 12, 1000, 4);
    fnz = concat(fnz, Bytes(8, 0x78));
    const Outcome F = Outcome::FAILS;
    // The offsets given to with() are those the fixture writers fill in, such as height at 24 and
    // width at 28 for pvr3, so a change of layout there must be followed here. Several cases miss
    // by little: the short pvrtc level has 31 of its 32 bytes, and four DXT5 levels need 64 + 16 +
    // 16 + 16 = 112 bytes where 80 exist. The depth 255 case supplies all 31 whole bytes of its
    // pixel, so a lack of data can't be what refuses it.
    return {
        {"empty gzip stream", gzip({}), F},
        {"fnz claiming more than its body", fnz, F},
        {"png width 0", pngSized(0, 2), F},
        {"png far wider than its data", pngSized(20000, 2), F},
        {"png absurd size", pngSized(0x7FFFFFFF, 0x7FFFFFFF), F},
        {"png taller than its data", pngSized(2, 2000), F},
        {"jpeg width 0", jpegSized(0, 16), F},
        {"jpeg absurd size", jpegSized(65535, 65535), F},
        {"jpeg taller than its data", jpegSized(16, 2000), Outcome::MAY_LOAD},
        {"tiff absurd width", tiffWidth(0xFFFFFFFF), F},
        {"tiff wider than its data", tiffWidth(4000), F},
        {"webp chunk size beyond the data", with(webp, 16, 0x7FFFFFF0, 4), F},
        {"webp riff size beyond the data", with(webp, 4, 0xFFFFFFF0, 4), F},
        {"pvr2 data length beyond the data", with(pvr2File, 20, 0xFFFFFFFF, 4), F},
        {"pvr2 absurd width", with(pvr2File, 8, 0xFFFFFFFF, 4), F},
        {"pvr2 width 0", with(pvr2File, 8, 0, 4), F},
        {"pvr2 wider than its data", with(pvr2File, 8, 1024, 4), F},
        {"pvr2 unknown format", with(pvr2File, 16, 0x14, 4), F},
        {"pvr2 more than 16 levels", pvr2(1, 1, 0x12, Bytes(17 * 16, 1)), F},
        {"pvr2 pvrtc level cut short", pvr2(8, 8, 0x19, Bytes(31, 1)), F},
        {"pvr2 pvrtc not a power of two", with(pvr2(8, 8, 0x19, Bytes(32, 1)), 8, 12, 4), F},
        {"pvr3 metadata beyond the data", with(pvr3File, 48, 0xFFFFFFF0, 4), F},
        {"pvr3 more than 16 levels", with(pvr3File, 44, 17, 4), F},
        {"pvr3 more levels than data", with(pvr3File, 44, 3, 4), F},
        {"pvr3 absurd size", with(with(pvr3File, 24, 0xFFFFFFFF, 4), 28, 0xFFFFFFFF, 4), F},
        {"pvr3 height 0", with(pvr3File, 24, 0, 4), F},
        {"pvr3 unknown format", with(pvr3File, 8, 0x1234, 8), F},
        {"pvr3 etc larger than its data",
         with(with(pvr3(8, 8, kPvr3ETC1, 1, 0, Bytes(32, 1)), 24, 64, 4), 28, 64, 4), F},
        {"pkm size 0", pkm(0, 0, Bytes(8, 1)), F},
        {"pkm larger than its data", pkm(64, 64, Bytes(32, 1)), F},
        {"dds more than 16 levels", with(ddsFile, 28, 17, 4), F},
        {"dds more levels than data", with(ddsFile, 28, 4, 4), F},
        {"dds absurd size", with(with(ddsFile, 12, 0x7FFFFFFF, 4), 16, 0x7FFFFFFF, 4), F},
        {"dds width 0", with(ddsFile, 16, 0, 4), F},
        {"dds wider than its data", with(ddsFile, 16, 4096, 4), F},
        {"ktx key/value data beyond the file", with(ktxFile, 60, 0xFFFFFFF0, 4), F},
        {"ktx more than 16 levels", with(ktxFile, 56, 17, 4), F},
        {"ktx more levels than data", with(ktxFile, 56, 3, 4), F},
        {"ktx absurd size", with(with(ktxFile, 36, 0xFFFFFFFF, 4), 40, 0xFFFFFFFF, 4), F},
        {"ktx wider than its data", with(ktxFile, 36, 4096, 4), F},
        // A format without blocks decodes to transparent black from no data: only the bound stops it.
        {"ktx of no known format beyond the decoded bound", ktx(65536, 65536, 0x1234, {Bytes()}), F},
        {"tga negative size", tga(2, -1, -1, 32, 0, Bytes(4, 1)), F},
        {"tga rle far beyond the decoded bound", tga(10, 32767, 32767, 32, 0, {0xFF, 1, 2, 3, 4}), F},
        {"tga rle just beyond the decoded bound", tga(10, 8192, 4097, 32, 0, {0xFF, 1, 2, 3, 4}), F},
        {"tga wider than its data", tga(2, 30000, 2, 32, 0, Bytes(16, 1)), F},
        {"tga size 0", tga(2, 0, 0, 32, 0, {}), F},
        {"tga image id beyond the data", with(tga(2, 1, 1, 32, 0, {1, 2, 3, 4}), 0, 255, 1), F},
        {"tga depth 0", tga(10, 4, 4, 0, 0, {0x8F, 0x8F}), F},
        {"tga depth 255", tga(10, 1, 1, 255, 0, concat({0x80}, Bytes(31, 7))), F},
        {"tga depth 248 at the largest size", tga(10, 4096, 4096, 248, 0, {0x80}), F},
    };
}

void expectDamageHandled(const Damage& damage) {
    SCOPED_TRACE(damage.name);
    Image* image = new Image();
    // gtest allows one stdout capture at a time, so it is closed right after the load, before any
    // check can leave the function.
    testing::internal::CaptureStdout();
    const bool loaded = image->initWithImageData(damage.file.data(), ssize_t(damage.file.size()));
    const std::string output = testing::internal::GetCapturedStdout();
    if (damage.outcome == Outcome::FAILS) {
        EXPECT_FALSE(loaded);
    }
    if (!loaded) {
        EXPECT_NE(output.find("Image"), std::string::npos) << "no log line: " << output;
    } else {
        // What loads describes its pixels truthfully.
        const auto& infos = getPixelFormatInfoMap();
        const auto info = infos.find(image->getRenderFormat());
        // These must be ASSERTs, as the iterator is dereferenced just below.
        ASSERT_NE(info, infos.end());
        ASSERT_NE(image->getData(), nullptr);
        // A lower bound, since the data may hold more than the first level. A 16x16 image at 24
        // bits needs at least 16 * 16 * 24 / 8 = 768 bytes. The cast comes first so that the
        // product is computed in ssize_t.
        EXPECT_GE(image->getDataLen(),
                  ssize_t(image->getWidth()) * image->getHeight() * info->second.bpp / 8);
    }
    image->release();
}

// The compressed pixels must be in the file: a PNG whose data cannot inflate to its size is refused
// from its header, before its pixels are allocated and libpng runs out of data. Sizes under the decoded
// bound, so that bound does not refuse them first.
TEST(ImageDamageTest, PngDataTooShortForItsSizeIsRefusedFromTheHeader) {
    struct Case {
        uint32_t width;
        uint32_t height;
    };
    for (const Case& c : {Case{4096, 4096}, Case{20000, 2}, Case{2, 300000}}) {
        // Four bytes per pixel, as the sample is 8-bit RGBA; the largest case, 4096x4096, comes to
        // 67,108,864 bytes.
        ASSERT_LE(uint64_t(c.width) * c.height * 4, uint64_t(Image::MAX_DECODED_BYTES));
        const Bytes file = pngSized(c.width, c.height);
        Image* image = new Image();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(image->initWithImageData(file.data(), ssize_t(file.size())));
        const std::string output = testing::internal::GetCapturedStdout();
        // A false return alone would not show which check refused the file, so the exact message
        // is compared.
        const std::string expected = "Image: PNG data of " + std::to_string(file.size()) +
                                     " bytes is too short for " + std::to_string(c.width) + "x" +
                                     std::to_string(c.height) + " pixels";
        EXPECT_NE(output.find(expected), std::string::npos) << output;
        image->release();
    }
}

TEST(ImageDamageTest, ZeroLengthAndNullDataFail) {
    const Bytes png = image_fixtures::rgbaPng();
    Image* image = new Image();
    // A valid pointer with no length, then a null pointer with a length, so neither check can
    // stand in for the other. The second call also runs on an image whose first load has failed.
    EXPECT_FALSE(image->initWithImageData(png.data(), 0));
    EXPECT_FALSE(image->initWithImageData(nullptr, 10));
    image->release();
}

TEST(ImageDamageTest, EveryFormatCutShortAtSeveralPoints) {
    for (const Damage& damage : truncations()) expectDamageHandled(damage);
}

TEST(ImageDamageTest, HeadersThatLieAboutSizesOffsetsAndCounts) {
    for (const Damage& damage : lies()) expectDamageHandled(damage);
}

}  // namespace
}  // namespace fern
