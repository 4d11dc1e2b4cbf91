/*
 * Checks the texture class by uploading small hand-made pixel arrays or decoded images to a real
 * GL context, then reading back drawn pixels, GL state or counts of recorded GL calls. Most cases
 * run in a fixture that draws each texel as a block of its own, so a colour can be read at a known
 * place; the last two tests need no drawing and use no fixture. The tests share process-wide
 * state: the cached GPU limits, the content scale factor, the default alpha format and the current
 * GL texture binding. A test that changes one of the first three puts it back, by itself or
 * through the fixture's teardown.
 */
#include "renderer/Texture2D.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Image.h"
#include "support/RectEquality.h"
#include "support/RenderTestKit.h"
#include "support/SceneTestKit.h"

using fern::Image;
using fern::Texture2D;
using Format = fern::Texture2D::PixelFormat;
using Bytes = std::vector<unsigned char>;
using fern_test::GLRecorder;

namespace {

// Copies the value in the machine's own byte order, which is how GL reads packed 16-bit texels.
// Writing the high byte first would swap the channels on a little-endian machine.
Bytes word(uint16_t value) {
    Bytes bytes(2);
    std::memcpy(bytes.data(), &value, 2);
    return bytes;
}

Bytes words(uint16_t first, uint16_t second) {
    return image_fixtures::concat(word(first), word(second));
}

// An image decoded from `file`, released with the holder.
struct DecodedImage {
    // A constructor has no return value, so the decoder's result is kept in ok for the test to
    // assert before it uses the image. The holder owns the one reference that new creates and
    // gives it up in the destructor.
    explicit DecodedImage(const Bytes& file) {
        image = new Image();
        ok = image->initWithImageData(file.data(), ssize_t(file.size()));
    }
    // Skips the file decoders and takes texels as they are, which lets a test pick dimensions and
    // the premultiplied flag directly.
    DecodedImage(int width, int height, const Bytes& rgba, bool premultiplied = false) {
        image = new Image();
        ok = image->initWithRawData(rgba.data(), ssize_t(rgba.size()), width, height, 8, premultiplied);
    }
    ~DecodedImage() { image->release(); }
    Image* image;
    bool ok;
};

// Asks GL itself instead of the texture object. The answer concerns whichever texture is bound at
// the moment, so callers use it right after an upload or a filter change, which leaves their
// texture bound.
GLint boundMinFilter() {
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    return filter;
}

// Compares channel by channel, alpha included, so one channel outside the tolerance is enough to
// fail.
bool near(const Pixel& a, const Pixel& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

class Texture2DTest : public fern_test::RenderTest {
protected:
    // The size limit is lifted before the GPU information is gathered again, because the
    // configuration caches what GL reports. In the other order the small limit of one test would
    // stay cached for the next.
    void TearDown() override {
        GLRecorder::limitMaxTextureSize(0);
        fern::Configuration::getInstance()->gatherGPUInfo();
        RenderTest::TearDown();
    }

    // Draws the texture over [0, 2w] x [0, 10] with its own program and no blending, so every texel covers
    // a 2 x 10 block and alpha reaches the frame as it is.
    void drawTexture(Texture2D* texture) {
        // The factors one and zero make the source replace the frame. With ordinary blending a
        // texel of alpha 128 would be mixed with the cleared background and could not be compared
        // with its source value.
        clearSurface();
        fern::GL::blendFunc(GL_ONE, GL_ZERO);
        fern::GL::bindTexture2D(texture->getName());
        fern::GLProgramState* state = fern::GLProgramState::getOrCreateWithGLProgram(texture->getGLProgram());
        // The quad is twice as wide as the texture has texels: 2 texels give 4 pixels, 8 texels
        // give 16. Texel x therefore fills columns 2x and 2x + 1.
        fern_test::drawQuad(state, fern_test::makeQuad(0, 0, float(texture->getPixelsWide()) * 2, 10));
    }
    // The colour drawn for texel x of row 0.
    Pixel texel(int x) const { return readPixel(x * 2, 5); }
};

// Each case holds a row of two different texels, so a wrong texel stride or channel order shows up
// in the second colour. The packed values work out by their bit fields: 0x00F8 in RGBA4444 has
// blue 15 and alpha 8, and 8 x 17 gives 136; 0x003E in RGB5A1 has all five blue bits set and the
// alpha bit clear, hence blue 255 with alpha 0.
TEST_F(Texture2DTest, EveryUploadableFormatDrawsItsColours) {
    // BGRA is an extension format, so the same case expects a successful upload on one GPU and a
    // refusal on another.
    const bool bgra =
        fern::Configuration::getInstance()->checkForGLExtension("GL_EXT_texture_format_BGRA8888");
    struct Case {
        Format format;
        Bytes data;  // two texels
        Pixel left, right;
        bool uploads;
    } cases[] = {
        {Format::RGBA8888, {255, 0, 0, 255, 0, 0, 255, 128}, {255, 0, 0, 255}, {0, 0, 255, 128}, true},
        {Format::BGRA8888, {0, 0, 255, 255, 255, 0, 0, 128}, {255, 0, 0, 255}, {0, 0, 255, 128}, bgra},
        {Format::RGB888, {255, 0, 0, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}, true},
        {Format::RGB565, words(0xF800, 0x07E0), {255, 0, 0, 255}, {0, 255, 0, 255}, true},
        {Format::RGBA4444, words(0xF00F, 0x00F8), {255, 0, 0, 255}, {0, 0, 255, 136}, true},
        {Format::RGB5A1, words(0xF801, 0x003E), {255, 0, 0, 255}, {0, 0, 255, 0}, true},
        {Format::A8, {255, 128}, {0, 0, 0, 255}, {0, 0, 0, 128}, true},
        {Format::I8, {200, 50}, {200, 200, 200, 255}, {50, 50, 50, 255}, true},
        {Format::AI88, {200, 255, 50, 128}, {200, 200, 200, 255}, {50, 50, 50, 128}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        auto texture = fern_test::makeOwned<Texture2D>();
        // Nearest filtering is chosen before the upload and applied by it. Linear filtering would
        // mix the two neighbouring texels near their shared edge.
        texture->setAliasTexParameters();
        ASSERT_EQ(
            texture->initWithData(c.data.data(), ssize_t(c.data.size()), c.format, 2, 1, fern::Size(2, 1)),
            c.uploads);
        if (!c.uploads) {
            EXPECT_EQ(texture->getName(), 0u) << "GL refused the format: nothing is left of the texture";
            continue;
        }
        EXPECT_EQ(texture->getPixelFormat(), c.format);
        drawTexture(texture.get());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // A tolerance of one step per channel absorbs rounding when narrow channels are widened to
        // 8 bits and pass through the shader as floats.
        EXPECT_PRED3(near, texel(0), c.left, 1) << texel(0);
        EXPECT_PRED3(near, texel(1), c.right, 1) << texel(1);
    }
}

// The row length in bytes decides the alignment: 1 RGBA texel is 4 bytes and gives 4, 3 RGB texels
// are 9 bytes and give 1, 2 RGB565 texels are 4 bytes and give 4, 8 A8 texels give 8. Too large a
// value would make GL expect padding between rows that the data does not have.
TEST_F(Texture2DTest, RowsAreUnpackedWithTheLargestAlignmentThatDividesThem) {
    struct Case {
        Format format;
        int width;
        GLint alignment;
    } cases[] = {
        {Format::RGBA8888, 1, 4}, {Format::RGB888, 3, 1}, {Format::RGB565, 2, 4}, {Format::A8, 8, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        // Four bytes per texel is the widest format in the table, so the buffer covers the row in
        // each case.
        const Bytes data(size_t(c.width) * 4, 0x7F);
        auto texture = fern_test::makeOwned<Texture2D>();
        ASSERT_TRUE(texture->initWithData(data.data(), ssize_t(data.size()), c.format, c.width, 1,
                                          fern::Size(float(c.width), 1)));
        // The unpack alignment is global GL state that stays as the upload set it, which is why it
        // can be read afterwards.
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, c.alignment);
    }
}

// Neither 100 nor 30 is a power of two, so an implementation that padded the texture would report
// larger pixel dimensions and coordinates below 1.
TEST_F(Texture2DTest, AnImageKeepsItsSizeWithWholeTextureCoordinates) {
    DecodedImage png(
        image_fixtures::encodePng({100, 30, PNG_COLOR_TYPE_RGB_ALPHA, 8, Bytes(100 * 30 * 4, 90)}));
    ASSERT_TRUE(png.ok);
    auto texture = fern_test::makeOwned<Texture2D>();
    ASSERT_TRUE(texture->initWithImage(png.image));
    EXPECT_NE(texture->getName(), 0u);
    EXPECT_EQ(texture->getPixelsWide(), 100);
    EXPECT_EQ(texture->getPixelsHigh(), 30);
    EXPECT_EQ(texture->getMaxS(), 1.0f);
    EXPECT_EQ(texture->getMaxT(), 1.0f);
    EXPECT_EQ(texture->getContentSizeInPixels(), fern::Size(100, 30));
    EXPECT_EQ(texture->getBitsPerPixelForFormat(), 32u);
    EXPECT_FALSE(texture->hasMipmaps());
    EXPECT_EQ(texture->getGLProgram()->getProgram(), fern::GLProgramState::getOrCreateWithGLProgramName(
                                                         fern::GLProgram::ShaderName::POSITION_TEXTURE)
                                                         ->getGLProgram()
                                                         ->getProgram());
    EXPECT_EQ(texture->getDescription(), "<Texture2D | Name = " + std::to_string(texture->getName()) +
                                             " | Dimensions = 100 x 30 | Coordinates = (1.00, 1.00)>");

    // The size in points is the pixel size divided by the scale factor at the time of the call:
    // 100 x 30 at factor 2 gives 50 x 15. The director is a singleton, so the factor goes back to
    // 1 for the tests that follow.
    fern::Director::getInstance()->setContentScaleFactor(2);
    EXPECT_EQ(texture->getContentSize(), fern::Size(50, 15));
    fern::Director::getInstance()->setContentScaleFactor(1);
}

TEST_F(Texture2DTest, AnImageLargerThanTheGPUTakesFailsBeforeAnyUpload) {
    GLRecorder::limitMaxTextureSize(64);
    // The configuration keeps the limit it last read, so the lowered value counts only after a new
    // gathering.
    fern::Configuration::getInstance()->gatherGPUInfo();
    ASSERT_EQ(fern::Configuration::getInstance()->getMaxTextureSize(), 64);

    // Width and height each exceed the limit in turn while the other stays at 1, so a check of
    // only one dimension would fail here. Both shapes hold 65 texels, hence the same 260-byte
    // buffer.
    for (auto [width, height] : {std::pair{65, 1}, std::pair{1, 65}}) {
        DecodedImage large(width, height, Bytes(65 * 4, 255));
        ASSERT_TRUE(large.ok);
        GLRecorder recorder;
        auto texture = fern_test::makeOwned<Texture2D>();
        EXPECT_FALSE(texture->initWithImage(large.image));
        EXPECT_EQ(texture->getName(), 0u);
        EXPECT_EQ(recorder.count("glGenTextures"), 0);
    }
    // A side equal to the limit is accepted; refusal begins at 65.
    DecodedImage fits(64, 1, Bytes(64 * 4, 255));
    auto texture = fern_test::makeOwned<Texture2D>();
    EXPECT_TRUE(texture->initWithImage(fits.image));
}

// The real limit of this GPU: an image one pixel longer loads as an image, and the texture refuses it
// without uploading anything; a row of exactly the limit becomes a texture.
TEST_F(Texture2DTest, AnImageOnePixelBeyondTheGPUsLimitLoadsButMakesNoTexture) {
    const int maxSize = fern::Configuration::getInstance()->getMaxTextureSize();
    ASSERT_GT(maxSize, 0);
    const int wide = maxSize + 1;
    DecodedImage tooWide(
        image_fixtures::encodePng({wide, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, Bytes(size_t(wide) * 4, 255)}));
    ASSERT_TRUE(tooWide.ok);
    EXPECT_EQ(tooWide.image->getWidth(), wide);
    auto texture = fern_test::makeOwned<Texture2D>();
    {
        // The recorder lives only in this block, so its counts cover the refused attempt and not
        // the successful upload below.
        GLRecorder recorder;
        EXPECT_FALSE(texture->initWithImage(tooWide.image));
        EXPECT_EQ(texture->getName(), 0u);
        EXPECT_EQ(recorder.count("glGenTextures"), 0);
        EXPECT_EQ(recorder.count("glTexImage2D"), 0);
    }

    // The same texture object is used again, which shows that a refused image leaves it ready for
    // another initialisation.
    DecodedImage widest(maxSize, 1, Bytes(size_t(maxSize) * 4, 255));
    ASSERT_TRUE(widest.ok);
    EXPECT_TRUE(texture->initWithImage(widest.image));
    EXPECT_NE(texture->getName(), 0u);
    EXPECT_EQ(texture->getPixelsWide(), maxSize);
}

// Unlike an image, raw data is not measured against the GPU limit beforehand: the oversized
// request goes to GL, and the texture has to notice the error and clean up. Starting from a valid
// texture shows that a failed initialisation does not bring the earlier contents back.
TEST_F(Texture2DTest, AnUploadGLRefusesFailsAndLeavesNoTexture) {
    const int maxSize = fern::Configuration::getInstance()->getMaxTextureSize();
    ASSERT_GT(maxSize, 0);
    const Bytes pixel = {1, 2, 3, 4};

    auto texture = fern_test::makeOwned<Texture2D>();
    ASSERT_TRUE(texture->initWithData(pixel.data(), 4, Format::RGBA8888, 1, 1, fern::Size(1, 1)));
    const GLuint first = texture->getName();
    {
        GLRecorder recorder;
        // Null data with length 0 asks GL for storage without texels, so the test needs no huge
        // buffer and the width alone causes the refusal.
        EXPECT_FALSE(texture->initWithData(nullptr, 0, Format::RGBA8888, maxSize + 1, 1, fern::Size()));
        EXPECT_EQ(texture->getName(), 0u);
        EXPECT_EQ(recorder.count("glGenTextures"), 1);
        EXPECT_EQ(recorder.count("glDeleteTextures"), 2) << "the earlier texture and the refused one";
        EXPECT_FALSE(glIsTexture(first));
    }
    // GL holds an error until someone reads it. If the failed upload left it there, the next
    // unrelated check would report it.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the refusal was taken up";

    // Formats without a GL description, and compressed ones on a GPU that takes none.
    for (Format format : {Format::ETC, Format::S3TC_DXT1, Format::ATC_RGB, Format::AUTO, Format::NONE}) {
        EXPECT_FALSE(texture->initWithData(pixel.data(), 4, format, 1, 1, fern::Size(1, 1))) << int(format);
    }
    ASSERT_FALSE(fern::Configuration::getInstance()->supportsPVRTC());
    // An 8 x 8 block at 4 bits per texel takes 64 x 4 / 8 = 32 bytes. The length is right, so the
    // refusal can only come from the format.
    const Bytes block(32, 0);
    EXPECT_FALSE(texture->initWithData(block.data(), 32, Format::PVRTC4A, 8, 8, fern::Size(8, 8)));
    EXPECT_EQ(texture->getName(), 0u);

    // A mip chain that is not empty is needed.
    EXPECT_FALSE(texture->initWithMipmaps(nullptr, 0, Format::RGBA8888, 1, 1));
    EXPECT_FALSE(texture->initWithImage(nullptr));
}

// With no format argument the image is converted to the static default, here 16 bits per texel
// instead of the image's 32. The default is shared by all textures, so its former value is saved
// first and restored once the conversion is checked.
TEST_F(Texture2DTest, ImagesAreConvertedToTheDefaultAlphaFormatAndKeepTheirPremultipliedFlag) {
    const Format previous = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(Format::RGBA4444);
    DecodedImage png(image_fixtures::rgbaPng());
    ASSERT_TRUE(png.ok);
    ASSERT_TRUE(png.image->hasPremultipliedAlpha());
    auto converted = fern_test::makeOwned<Texture2D>();
    ASSERT_TRUE(converted->initWithImage(png.image));
    EXPECT_EQ(converted->getPixelFormat(), Format::RGBA4444);
    EXPECT_EQ(converted->getBitsPerPixelForFormat(), 16u);
    EXPECT_TRUE(converted->hasPremultipliedAlpha());
    Texture2D::setDefaultAlphaPixelFormat(previous);

    // An explicit format wins; NONE and AUTO keep the image's own.
    for (auto [requested, expected] :
         {std::pair{Format::RGB565, Format::RGB565}, std::pair{Format::NONE, Format::RGBA8888},
          std::pair{Format::AUTO, Format::RGBA8888}}) {
        auto texture = fern_test::makeOwned<Texture2D>();
        ASSERT_TRUE(texture->initWithImage(png.image, requested));
        EXPECT_EQ(texture->getPixelFormat(), expected);
    }
}

// A mipmapped image ignores the requested RGB565, since its levels are uploaded as they are
// stored. The data is 4 red texels of 4 bytes followed by 1 green one, 20 bytes in all, and the
// differing colours reveal which level GL sampled.
TEST_F(Texture2DTest, AMipmappedImageIsUploadedInItsOwnFormatWithEveryLevel) {
    // 2 x 2 red, then a 1 x 1 green level.
    Bytes levels = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255};
    DecodedImage pvr(image_fixtures::pvr3(2, 2, image_fixtures::kPvr3RGBA8888, 2, 0, levels));
    ASSERT_TRUE(pvr.ok);
    ASSERT_EQ(pvr.image->getNumberOfMipmaps(), 2);
    auto texture = fern_test::makeOwned<Texture2D>();
    ASSERT_TRUE(texture->initWithImage(pvr.image, Format::RGB565));
    EXPECT_EQ(texture->getPixelFormat(), Format::RGBA8888);
    EXPECT_TRUE(texture->hasMipmaps());
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(boundMinFilter(), GL_LINEAR_MIPMAP_NEAREST);
    // With mipmaps present, the alias setting must still select a mipmap filter; plain nearest
    // filtering would never look at the second level.
    texture->setAliasTexParameters();
    EXPECT_EQ(boundMinFilter(), GL_NEAREST_MIPMAP_NEAREST);

    // Drawn at a quarter of its size, the texture shows its second level.
    clearSurface();
    fern::GL::blendFunc(GL_ONE, GL_ZERO);
    fern::GLProgramState* state = fern::GLProgramState::getOrCreateWithGLProgram(texture->getGLProgram());
    // The fixture's own drawing enlarges the texture and would show level 0. Here 2 texels fall on
    // 1 pixel along each axis, and log2(2) = 1 selects level 1. The texture is still bound from
    // the filter change above.
    fern_test::drawQuad(state, fern_test::makeQuad(0, 0, 1, 1));
    EXPECT_EQ(readPixel(0, 0), (Pixel{0, 255, 0, 255}));
}

TEST_F(Texture2DTest, FilteringChangesReachGLOnlyWhenTheyChangeSomething) {
    auto unnamed = fern_test::makeOwned<Texture2D>();
    {
        GLRecorder recorder;
        unnamed->setAliasTexParameters();
        EXPECT_FALSE(unnamed->isAntiAliasEnabled());
        EXPECT_EQ(recorder.count("glTexParameteri"), 0) << "no GL texture yet: only the choice is kept";
    }
    const Bytes pixel = {1, 2, 3, 4};
    ASSERT_TRUE(unnamed->initWithData(pixel.data(), 4, Format::RGBA8888, 1, 1, fern::Size(1, 1)));
    EXPECT_EQ(boundMinFilter(), GL_NEAREST) << "the recorded choice is applied on upload";

    // One real change costs two calls, one for the minifying and one for the magnifying filter.
    // Repeating a setting costs none, so the total goes from 0 to 2 after switching to linear and
    // to 4 after switching back.
    GLRecorder recorder;
    unnamed->setAliasTexParameters();
    EXPECT_EQ(recorder.count("glTexParameteri"), 0);
    unnamed->setAntiAliasTexParameters();
    unnamed->setAntiAliasTexParameters();
    EXPECT_EQ(recorder.count("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR}), 1);
    EXPECT_EQ(recorder.count("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR}), 1);
    EXPECT_EQ(recorder.count("glTexParameteri"), 2);
    unnamed->setAliasTexParameters();
    unnamed->setAliasTexParameters();
    EXPECT_EQ(recorder.count("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST}), 1);
    EXPECT_EQ(recorder.count("glTexParameteri"), 4);
}

TEST_F(Texture2DTest, UpdateWithDataReplacesARectangleInTheTexturesFormat) {
    auto unnamed = fern_test::makeOwned<Texture2D>();
    const Bytes green = {0, 255, 0, 255};
    // Without an earlier upload there is no GL texture to write into, so the update reports
    // failure.
    EXPECT_FALSE(unnamed->updateWithData(green.data(), 0, 0, 1, 1));

    // An 8-texel A8 row uploads with alignment 8; a 3-texel update must not be read with it.
    auto alpha = fern_test::makeOwned<Texture2D>();
    alpha->setAliasTexParameters();
    ASSERT_TRUE(alpha->initWithData(Bytes(8, 0).data(), 8, Format::A8, 8, 1, fern::Size(8, 1)));
    const Bytes marks = {255, 128, 64};
    // The rectangle starts at x = 2 and is 3 wide, so texels 2, 3 and 4 take 255, 128 and 64 while
    // the zeroes on both sides must survive.
    ASSERT_TRUE(alpha->updateWithData(marks.data(), 2, 0, 3, 1));
    drawTexture(alpha.get());
    const uint8_t expected[8] = {0, 0, 255, 128, 64, 0, 0, 0};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(texel(x).a, expected[x]) << x;
}

TEST(Texture2DNinePatch, CapInsetsAreKeptForTheWholeTextureAndPerFrame) {
    Texture2D* texture = new Texture2D();
    // These made-up addresses only serve as two distinct keys. They point to no frame, so nothing
    // reached from this test may dereference them.
    auto* frame = reinterpret_cast<fern::SpriteFrame*>(0x10);
    auto* otherFrame = reinterpret_cast<fern::SpriteFrame*>(0x20);
    EXPECT_FALSE(texture->isContain9PatchInfo());
    EXPECT_EQ(texture->getSpriteFrameCapInset(nullptr), fern::Rect::ZERO);

    texture->addSpriteFrameCapInset(frame, fern::Rect(1, 2, 3, 4));
    EXPECT_TRUE(texture->isContain9PatchInfo());
    EXPECT_EQ(texture->getSpriteFrameCapInset(frame), fern::Rect(1, 2, 3, 4));
    EXPECT_EQ(texture->getSpriteFrameCapInset(otherFrame), fern::Rect::ZERO);
    // A null frame stands for the whole texture. Its inset becomes the fallback for frames without
    // an entry, so otherFrame changes from zero to (5, 6, 7, 8), while frame keeps an entry of its
    // own that the next call overwrites.
    texture->addSpriteFrameCapInset(nullptr, fern::Rect(5, 6, 7, 8));
    texture->addSpriteFrameCapInset(frame, fern::Rect(9, 9, 9, 9));
    EXPECT_EQ(texture->getSpriteFrameCapInset(otherFrame), fern::Rect(5, 6, 7, 8)) << "the whole texture's";
    EXPECT_EQ(texture->getSpriteFrameCapInset(nullptr), fern::Rect(5, 6, 7, 8));
    EXPECT_EQ(texture->getSpriteFrameCapInset(frame), fern::Rect(9, 9, 9, 9));
    texture->release();
}

TEST(Texture2DFormats, TheTextureOffersThePixelFormatPieces) {
    // Comparing addresses proves that both functions hand out one and the same table, not two with
    // equal contents.
    EXPECT_EQ(&Texture2D::getPixelFormatInfoMap(), &fern::getPixelFormatInfoMap());
    EXPECT_EQ(Texture2D::getPixelFormatInfoMap().size(), 13u);
    const Bytes rgb = {255, 0, 0};
    unsigned char* out = nullptr;
    ssize_t outLen = 0;
    EXPECT_EQ(Texture2D::convertDataToFormat(rgb.data(), 3, Format::RGB888, Format::I8, &out, &outLen),
              Format::I8);
    ASSERT_EQ(outLen, 1);
    // One RGB texel of 3 bytes shrinks to 1 byte of brightness. The usual red weight of 0.299
    // gives 0.299 x 255 = 76.2, so 76, where a plain average would give 85. The converted buffer
    // belongs to the caller and is released with free.
    EXPECT_EQ(out[0], 76);
    std::free(out);

    const Format previous = Texture2D::getDefaultAlphaPixelFormat();
    // Setting the default through the class and reading it through the free function shows that
    // there is a single stored value behind both.
    Texture2D::setDefaultAlphaPixelFormat(Format::RGB5A1);
    EXPECT_EQ(fern::getDefaultAlphaPixelFormat(), Format::RGB5A1);
    Texture2D::setDefaultAlphaPixelFormat(previous);

    Texture2D* texture = new Texture2D();
    // Before any upload the format is AUTO, which has no size, so the bits per pixel are 0;
    // smoothing is on from the start.
    EXPECT_EQ(texture->getPixelFormat(), Format::AUTO);
    EXPECT_EQ(texture->getBitsPerPixelForFormat(), 0u);
    EXPECT_TRUE(texture->isAntiAliasEnabled());
    texture->release();
}

}  // namespace
