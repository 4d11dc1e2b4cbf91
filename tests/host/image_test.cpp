/*
 * Builds PNG files that stop after the header fields, puts them in a temporary folder and looks
 * them up by name through the main bundle. The fixture points the shared bundle at that folder
 * before a test and back to "res" afterwards. As the files hold no pixel data, an image has to get
 * its size from the header alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/Bundle.h"
#include "host/Image.h"
#include "support/TemporaryFolder.h"

namespace {

// The start of a PNG file: the signature and the header chunk with the size.
std::string pngHeader(unsigned width, unsigned height) {
    // The length 16 is given because the literal holds zero bytes, at which a plain C string would
    // end.
    std::string bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    for (unsigned value : {width, height}) {
        // PNG numbers are big-endian: 40 becomes the bytes 00 00 00 28.
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
    }
    return bytes + std::string("\x08\x06\0\0\0", 5);
}

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override { host::Bundle::main().setResourcePath(resources.path()); }
    void TearDown() override { host::Bundle::main().setResourcePath("res"); }
    fern_test::TemporaryFolder resources;
};

TEST_F(ImageTest, NamedImagePrefersTheFileOfTheScreensScaleAndMeasuresInPoints) {
    // The default device has a screen of scale 2.
    resources.write("button.png", pngHeader(40, 20));
    resources.write("button@2x.png", pngHeader(80, 40));
    resources.write("plain.png", pngHeader(30, 10));

    auto button = host::Image::imageNamed("button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->scale(), 2);
    // 80x40 pixels at scale 2 make 40x20 points, the same as button.png at scale 1, so the scale
    // check above is what tells the two files apart.
    EXPECT_EQ(button->size(), (host::Size{40, 20}));

    auto plain = host::Image::imageNamed("plain.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->scale(), 1);
    EXPECT_EQ(plain->size(), (host::Size{30, 10}));
    EXPECT_EQ(plain->pngRepresentation(), pngHeader(30, 10));
    EXPECT_EQ(plain->jpegRepresentation(1.0), "");
}

TEST_F(ImageTest, MissingAndForeignFilesGiveNoImage) {
    resources.write("text.png", "not an image at all, just text");
    resources.write("empty.png", pngHeader(0, 10));
    EXPECT_EQ(host::Image::imageNamed("absent"), nullptr);
    EXPECT_EQ(host::Image::imageNamed("text"), nullptr);
    EXPECT_EQ(host::Image::imageNamed("empty"), nullptr);
    // The height ends at byte 24, so 23 bytes cut off its last byte.
    EXPECT_EQ(host::Image::imageWithData(pngHeader(4, 4).substr(0, 23)), nullptr);
}

}  // namespace
