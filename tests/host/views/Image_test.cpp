#include <gtest/gtest.h>

#include <string>

#include "host/data/Bundle.h"
#include "host/views/Image.h"
#include "support/PlatformFixtures.h"
#include "support/TemporaryFolder.h"

namespace {

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override { host::Bundle::main().setResourcePath(resources.path()); }
    void TearDown() override { host::Bundle::main().setResourcePath("res"); }
    fern_test::TemporaryFolder resources;
};

TEST_F(ImageTest, NamedImagePrefersTheFileOfTheScreensScaleAndMeasuresInPoints) {
    // The default device has a screen of scale 2.
    resources.write("button.png", fern_test::pngHeader(40, 20));
    resources.write("button@2x.png", fern_test::pngHeader(80, 40));
    resources.write("plain.png", fern_test::pngHeader(30, 10));

    auto button = host::Image::imageNamed("button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->scale(), 2);
    EXPECT_EQ(button->size(), (host::Size{40, 20}));

    auto plain = host::Image::imageNamed("plain.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->scale(), 1);
    EXPECT_EQ(plain->size(), (host::Size{30, 10}));
    EXPECT_EQ(plain->pngRepresentation(), fern_test::pngHeader(30, 10));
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

}  // namespace
