#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <cstdint>
#include <string>
#include <vector>

#include "host/data/Bundle.h"
#include "host/views/Image.h"
#include "support/PlatformFixtures.h"
#include "support/TemporaryFolder.h"
#include "tests/renderer/ImageFixtures.h"

namespace {

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override { host::Bundle::main().setResourcePath(resources.path()); }
    void TearDown() override { host::Bundle::main().setResourcePath("res"); }
    fern_test::TemporaryFolder resources;
};

TEST_F(ImageTest, NamedImagePrefersTheFileOfTheScreensScaleAndMeasuresInPoints) {
    // The default device has a screen of scale 2.
    resources.write("button.png", fern_test::pngFile(40, 20));
    resources.write("button@2x.png", fern_test::pngFile(80, 40));
    resources.write("plain.png", fern_test::pngFile(30, 10));

    auto button = host::Image::imageNamed("button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->scale(), 2);
    EXPECT_EQ(button->size(), (host::Size{40, 20}));

    auto plain = host::Image::imageNamed("plain.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->scale(), 1);
    EXPECT_EQ(plain->size(), (host::Size{30, 10}));
    EXPECT_EQ(plain->pngRepresentation(), fern_test::pngFile(30, 10));
    EXPECT_EQ(plain->jpegRepresentation(1.0), "");
}

TEST_F(ImageTest, MissingAndForeignFilesGiveNoImage) {
    resources.write("text.png", "not an image at all, just text");
    resources.write("empty.png", fern_test::pngHeader(0, 10));
    EXPECT_EQ(host::Image::imageNamed("absent"), nullptr);
    EXPECT_EQ(host::Image::imageNamed("text"), nullptr);
    EXPECT_EQ(host::Image::imageNamed("empty"), nullptr);
    EXPECT_EQ(host::Image::imageWithData(fern_test::pngHeader(4, 4).substr(0, 23)), nullptr);
}

using image_fixtures::Bytes;

std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A chunk of a PNG file: length, type, data and the CRC of type and data.
std::string chunk(const char* type, const std::string& data) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((data.size() >> shift) & 0xFF);
    const std::string body = std::string(type, 4) + data;
    out += body;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((crc >> shift) & 0xFF);
    return out;
}

// What a server may send: a header of any size (8-bit RGBA) and the zlib stream of `inflated` zero
// bytes as its pixels.
std::string claimedPicture(std::uint32_t width, std::uint32_t height, std::size_t inflated) {
    std::string header;
    for (std::uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>((value >> shift) & 0xFF);
    }
    header += std::string("\x08\x06\0\0\0", 5);
    const std::vector<Bytef> zeros(inflated, 0);
    uLongf length = compressBound(static_cast<uLong>(zeros.size()));
    std::string compressed(length, '\0');
    compress2(reinterpret_cast<Bytef*>(&compressed[0]), &length, zeros.data(),
              static_cast<uLong>(zeros.size()), 9);
    compressed.resize(length);
    return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + chunk("IDAT", compressed) +
           chunk("IEND", "");
}

// A deflate bomb: a picture of `width` x `height` zero pixels (8-bit RGBA) whose compressed data goes on
// past them with `tailMiB` MiB more of zeros, in about a kilobyte a MiB. Each MiB is one block compressed
// after a full flush, so the same bytes serve for every one.
std::string bombPicture(std::uint32_t width, std::uint32_t height, int tailMiB) {
    const std::size_t rows = std::size_t(height) * (1 + std::size_t(width) * 4);
    const std::vector<Bytef> zeros(std::max<std::size_t>(rows, 1 << 20), 0);
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    auto block = [&stream](const Bytef* data, std::size_t size) {
        std::string out(deflateBound(&stream, static_cast<uLong>(size)) + 64, '\0');
        stream.next_in = const_cast<Bytef*>(data);
        stream.avail_in = static_cast<uInt>(size);
        stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, Z_FULL_FLUSH);
        out.resize(out.size() - stream.avail_out);
        return out;
    };
    std::string data("\x78\xDA", 2);
    data += block(zeros.data(), rows);
    const std::string mebibyte = block(zeros.data(), 1 << 20);
    deflateEnd(&stream);
    uLong adler = adler32(adler32(0, nullptr, 0), zeros.data(), static_cast<uInt>(rows));
    const uLong adlerOfMebibyte = adler32(adler32(0, nullptr, 0), zeros.data(), 1 << 20);
    for (int i = 0; i < tailMiB; ++i) {
        data += mebibyte;
        adler = adler32_combine(adler, adlerOfMebibyte, 1 << 20);
    }
    data += std::string("\x03\x00", 2);  // the last block, empty
    for (int shift = 24; shift >= 0; shift -= 8) data += static_cast<char>((adler >> shift) & 0xFF);

    std::string header;
    for (std::uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>((value >> shift) & 0xFF);
    }
    header += std::string("\x08\x06\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + chunk("IDAT", data) +
           chunk("IEND", "");
}

TEST(ImageData, PicturesThatCannotBeShownOrCannotBeInTheirDataAreRefusedBeforeAnythingIsDecoded) {
    const std::string whole = fern_test::pngFile(16, 16);
    std::string damaged = whole;
    damaged[damaged.size() - 20] ^= 0x55;  // inside the pixel data: its CRC no longer holds
    const struct {
        const char* what;
        std::string bytes;
    } refused[] = {
        {"a header alone that claims 32767 x 32767", fern_test::pngHeader(32767, 32767)},
        {"16384 x 16384 of compressed zeros", claimedPicture(16384, 16384, 1 << 20)},
        {"a side one pixel beyond the largest texture", claimedPicture(4097, 1, 4097 * 4 + 1)},
        {"more pixels than a picture may decode to", claimedPicture(4096, 2049, 1 << 20)},
        {"data far too short for the pixels claimed", claimedPicture(2000, 2000, 100)},
        {"pixel data cut short", whole.substr(0, whole.size() / 2)},
        {"pixel data damaged", damaged},
    };
    for (const auto& picture : refused) {
        EXPECT_EQ(host::Image::imageWithData(picture.bytes), nullptr) << picture.what;
    }
    // At the bounds: a picture as wide as the largest texture, and one as large as a picture may be.
    auto widest = host::Image::imageWithData(claimedPicture(4096, 1, 4096 * 4 + 1));
    ASSERT_NE(widest, nullptr);
    EXPECT_EQ(widest->pixelWidth(), 4096u);
    auto largest = host::Image::imageWithData(claimedPicture(4096, 2048, 2048 * (4096 * 4 + 1)));
    ASSERT_NE(largest, nullptr);
    EXPECT_EQ(largest->pixels().size(), host::Image::kMaximumDecodedBytes);
}

// A deflate bomb within the bounds decodes to its pixels; the gigabyte after them is never inflated.
TEST(ImageData, ADeflateBombsTailPastThePixelsIsNeverInflated) {
    const std::string bomb = bombPicture(64, 64, 1024);
    ASSERT_LT(bomb.size(), std::size_t(2) << 20);
    const std::clock_t start = std::clock();
    auto image = host::Image::imageWithData(bomb);
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels(), std::vector<std::uint8_t>(64 * 64 * 4, 0));
    // Inflating the tail takes seconds; the pixels, moments.
    EXPECT_LT(seconds, 0.5);
}

// Every kind of PNG a picture may be comes out as premultiplied RGBA, top row first.
TEST(ImageData, EveryKindOfPNGDecodesOnceToPremultipliedRGBA) {
    using image_fixtures::PngSpec;
    const struct {
        const char* what;
        PngSpec spec;
        std::array<std::uint8_t, 8> firstTwoPixels;
    } kinds[] = {
        {"RGBA, half transparent",
         {2, 1, PNG_COLOR_TYPE_RGBA, 8, {255, 0, 0, 128, 0, 200, 100, 255}},
         {128, 0, 0, 128, 0, 200, 100, 255}},
        {"RGB, interlaced",
         {2, 2, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 40, 50, 60, 0, 0, 0, 0, 0, 0}, {}, {}, true},
         {10, 20, 30, 255, 40, 50, 60, 255}},
        {"palette with transparency",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {{255, 255, 255}, {0, 0, 255}}, {0, 255}},
         {0, 0, 0, 0, 0, 0, 255, 255}},
        {"grey of one bit", {2, 1, PNG_COLOR_TYPE_GRAY, 1, {0x40}}, {0, 0, 0, 255, 255, 255, 255, 255}},
        {"grey and alpha of 16 bits",
         {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0xFF, 0xFF, 0x00, 0x00, 0x80, 0x00, 0xFF, 0xFF}},
         {0, 0, 0, 0, 128, 128, 128, 255}},
    };
    for (const auto& kind : kinds) {
        auto image = host::Image::imageWithData(text(image_fixtures::encodePng(kind.spec)), 2.0);
        ASSERT_NE(image, nullptr) << kind.what;
        EXPECT_EQ(image->pixelWidth(), static_cast<std::uint32_t>(kind.spec.width)) << kind.what;
        EXPECT_EQ(image->pixelHeight(), static_cast<std::uint32_t>(kind.spec.height)) << kind.what;
        EXPECT_EQ(image->size(), (host::Size{kind.spec.width / 2.0, kind.spec.height / 2.0})) << kind.what;
        ASSERT_EQ(image->pixels().size(), static_cast<std::size_t>(kind.spec.width * kind.spec.height * 4));
        const std::vector<std::uint8_t> first(image->pixels().begin(), image->pixels().begin() + 8);
        EXPECT_EQ(first, std::vector<std::uint8_t>(kind.firstTwoPixels.begin(), kind.firstTwoPixels.end()))
            << kind.what;
    }
}

}  // namespace
