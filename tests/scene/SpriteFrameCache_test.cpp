/*
 * Checks how sprite sheets in property list form become named frames, and how those frames look
 * once a sprite draws them. Small helpers put the XML together as text, addSheet() sends it
 * through the real parser into the shared cache, and the tests look frames up by name. Names
 * already in the cache win over those of a later sheet, so a test that adds several sheets has to
 * use distinct names or expect the first frame. The last tests read sheets and textures from
 * files, where the cache also keeps track of which sheets are loaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SpriteTestKit.h"
#include "platform/FileUtils.h"
#include "renderer/ImageFixtures.h"
#include "scene/Sprite.h"
#include "scene/SpriteFrame.h"
#include "scene/SpriteFrameCache.h"
#include "support/RectEquality.h"
#include "support/TemporaryFolder.h"

using fern::Rect;
using fern::Size;
using fern::Sprite;
using fern::SpriteFrame;
using fern::SpriteFrameCache;
using fern::Vec2;

namespace {

// The body goes inside the root dictionary, so it has to be a run of key and value pairs, as key()
// makes them.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body +
           "</dict>\n</plist>\n";
}

// The value is finished XML, not plain text: wrap it with str() or dict(), or write the element
// out. Pairs are joined with +.
std::string key(const std::string& name, const std::string& value) {
    return "<key>" + name + "</key>" + value + "\n";
}

// Nothing is escaped, so the text must not hold characters that are special in XML, such as < or
// &.
std::string str(const std::string& text) {
    return "<string>" + text + "</string>";
}

std::string dict(const std::string& body) {
    return "<dict>" + body + "</dict>";
}

// Further pairs, such as the texture's name or size, go into the same metadata dictionary after
// the format.
std::string metadata(int format, const std::string& more = "") {
    return key("metadata", dict(key("format", "<integer>" + std::to_string(format) + "</integer>") + more));
}

class SpriteFrameCacheTest : public fern_test::RenderTest {
protected:
    // A single shared instance, so names added earlier in a test are still there for its later
    // sheets.
    SpriteFrameCache* cache() { return SpriteFrameCache::getInstance(); }

    // A blank texture of `width` x `height` pixels.
    fern::Texture2D* blank(int width = 64, int height = 64) {
        // The size is part of the name, so blank() and blank(32, 32) are registered under
        // different names, while two calls of the same size share one.
        return sprite_test::texture("blank" + std::to_string(width) + "x" + std::to_string(height), width,
                                    height, sprite_test::solid(width, height, {0, 0, 0, 0}));
    }

    void addSheet(const std::string& text, fern::Texture2D* texture) {
        // Parses from memory, so a sheet needs no file, yet its values have the types the parser
        // gives them.
        fern::ValueMap map =
            fern::FileUtils::getInstance()->getValueMapFromData(text.data(), int(text.size()));
        cache()->addSpriteFramesWithDictionary(map, texture);
    }
};

// One trimmed frame of 4 x 6 pixels at (8, 0) of a 16 x 8 texture, offset (-1, 0) inside 8 x 8, written in
// each layout.
TEST_F(SpriteFrameCacheTest, EveryFormatDescribesTheSameFrame) {
    struct Case {
        int format;
        std::string frame;
        bool rotated;
    };
    // The layouts differ in more than their key names. Format 0 has separate numbers and a
    // negative original width, -8, that has to come out as 8. Format 3 takes the size from
    // spriteSize, so the 99 x 99 in textureRect has to be ignored. Format 2 is marked as rotated,
    // and its rectangle still gives the unrotated size.
    const std::vector<Case> cases = {
        {0,
         key("x", "<real>8</real>") + key("y", "<integer>0</integer>") +
             key("width", "<integer>4</integer>") + key("height", "<integer>6</integer>") +
             key("offsetX", "<real>-1</real>") + key("offsetY", "<real>0</real>") +
             key("originalWidth", "<integer>-8</integer>") + key("originalHeight", "<integer>8</integer>"),
         false},
        {1,
         key("frame", str("{{8,0},{4,6}}")) + key("offset", str("{-1,0}")) + key("sourceSize", str("{8,8}")),
         false},
        {2,
         key("frame", str("{{8,0},{4,6}}")) + key("offset", str("{-1,0}")) + key("rotated", "<true/>") +
             key("sourceSize", str("{8,8}")),
         true},
        {3,
         key("spriteSize", str("{4,6}")) + key("textureRect", str("{{8,0},{99,99}}")) +
             key("spriteOffset", str("{-1,0}")) + key("spriteSourceSize", str("{8,8}")) +
             key("textureRotated", "<false/>") + key("aliases", "<array/>"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // A name for each format. With a shared one the cache would keep the first frame, and the
        // later formats would pass without being looked at.
        const std::string name = "frame" + std::to_string(c.format);
        // 16 x 8 leaves room for the rotated case too: turned, the 4 x 6 frame takes 6 x 4 pixels,
        // from x 8 to 14.
        addSheet(plist(key("frames", dict(key(name, dict(c.frame)))) + metadata(c.format)), blank(16, 8));
        SpriteFrame* frame = cache()->getSpriteFrameByName(name);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getRectInPixels(), Rect(8, 0, 4, 6));
        EXPECT_EQ(frame->getOffsetInPixels(), Vec2(-1, 0));
        EXPECT_EQ(frame->getOriginalSizeInPixels(), Size(8, 8));
        EXPECT_EQ(frame->isRotated(), c.rotated);
    }
}

// The picture: 8 x 8 with a 4 x 6 core at (1, 1) from the top left; its top half red | green, its bottom half
// blue | yellow; the rest transparent. The sheet holds it whole, trimmed to the core, and trimmed and
// turned a quarter clockwise.
TEST_F(SpriteFrameCacheTest, TrimmedAndRotatedFramesDrawTheOriginalPicture) {
    const sprite_test::Rgba red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255},
                            yellow = {255, 255, 0, 255}, none = {0, 0, 0, 0};
    // Coordinates count from the core's top left corner. Its four colours differ, so a mirrored or
    // wrongly turned drawing cannot look right by chance.
    auto core = [&](int x, int y) { return y < 3 ? (x < 2 ? red : green) : (x < 2 ? blue : yellow); };
    // The sheet is 24 pixels wide: the whole picture in columns 0 to 7, the trimmed core in 8 to
    // 11 and the turned core in 12 to 17.
    std::vector<sprite_test::Rgba> texels(24 * 8, none);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The +1 on both axes is the transparent border around the core inside the whole
            // picture.
            texels[(y + 1) * 24 + x + 1] = core(x, y);
            texels[y * 24 + 8 + x] = core(x, y);
        }
    }
    for (int sy = 0; sy < 4; ++sy) {
        // A clockwise quarter turn: the core's top left texel, core(0, 0), lands at sx 5, sy 0,
        // which is the top right of the turned block, column 17 of the sheet.
        for (int sx = 0; sx < 6; ++sx) texels[sy * 24 + 12 + sx] = core(sy, 5 - sx);
    }
    sprite_test::Rgba pixels;
    for (const auto& texel : texels) pixels.insert(pixels.end(), texel.begin(), texel.end());
    fern::Texture2D* texture = sprite_test::texture("sheet", 24, 8, pixels);

    // The offset runs from the centre of the picture to the centre of the core. The core's centre
    // is at x 1 + 2 = 3 against 4, hence -1, and at y 1 + 3 = 4 against 4, hence 0. The turned
    // frame states the core's upright size, 4 x 6, although it fills 6 x 4 pixels of the sheet.
    const std::string frames =
        key("plain", dict(key("frame", str("{{0,0},{8,8}}")) + key("offset", str("{0,0}")) +
                          key("sourceSize", str("{8,8}")))) +
        key("trimmed", dict(key("frame", str("{{8,0},{4,6}}")) + key("offset", str("{-1,0}")) +
                            key("sourceSize", str("{8,8}")))) +
        key("turned", dict(key("frame", str("{{12,0},{4,6}}")) + key("rotated", "<true/>") +
                           key("offset", str("{-1,0}")) + key("sourceSize", str("{8,8}"))));
    addSheet(plist(key("frames", dict(frames)) + metadata(2)), texture);

    std::vector<Sprite*> sprites;
    for (const char* name : {"plain", "trimmed", "turned"}) {
        Sprite* sprite = Sprite::createWithSpriteFrame(cache()->getSpriteFrameByName(name));
        ASSERT_NE(sprite, nullptr) << name;
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setScale(4);
        // The vector's size before the push gives x 10, 60 and 110. A picture is 8 * 4 = 32 points
        // wide, so neighbours do not touch.
        sprite->setPosition(Vec2(10.0f + 50 * sprites.size(), 10));
        sprites.push_back(sprite);
    }
    sprite_test::showFrame({sprites[0], sprites[1], sprites[2]});

    // Anchors the comparison below to a known colour; otherwise three equally wrong pictures would
    // agree. The texel is in row 1 from the top, thus row 6 from the bottom, and with 4 points a
    // texel its middle is at (16, 36).
    EXPECT_EQ(readPixel(10 + 4 * 1 + 2, 10 + 4 * 6 + 2), (Pixel{255, 0, 0, 255}))
        << "the core's top-left texel";
    // Steps of 2 points take four samples of each 4-point texel, the transparent border included,
    // so a wrong offset shows as well as a wrong core. The asserts stop at the first difference
    // instead of reporting hundreds.
    for (int y = 0; y < 32; y += 2) {
        for (int x = 0; x < 32; x += 2) {
            const Pixel original = readPixel(10 + x, 10 + y);
            ASSERT_EQ(readPixel(60 + x, 10 + y), original) << "trimmed at " << x << ", " << y;
            ASSERT_EQ(readPixel(110 + x, 10 + y), original) << "turned at " << x << ", " << y;
        }
    }
}

TEST_F(SpriteFrameCacheTest, AliasesFindTheFrameAndCachedNamesStay) {
    const std::string frame = key("spriteSize", str("{2,2}")) + key("textureRect", str("{{0,0},{2,2}}")) +
                              key("spriteOffset", str("{0,0}")) + key("spriteSourceSize", str("{2,2}")) +
                              key("aliases", "<array>" + str("a") + str("b") + "</array>");
    addSheet(plist(key("frames", dict(key("hero", dict(frame)))) + metadata(3)), blank());
    SpriteFrame* hero = cache()->getSpriteFrameByName("hero");
    ASSERT_NE(hero, nullptr);
    // An alias gives the same object as the name it stands for, not a copy.
    EXPECT_EQ(cache()->getSpriteFrameByName("a"), hero);
    EXPECT_EQ(cache()->getSpriteFrameByName("b"), hero);
    EXPECT_EQ(cache()->getSpriteFrameByName("c"), nullptr);

    // Another sheet does not replace it; adding a frame by hand does.
    addSheet(plist(key("frames", dict(key("hero", dict(frame)))) + metadata(3)), blank(32, 32));
    // The second sheet brings the same name over a different texture, and the frame found is still
    // the first object. Sprites and callers that hold it therefore agree with the cache.
    EXPECT_EQ(cache()->getSpriteFrameByName("hero"), hero);
    SpriteFrame* replacement = SpriteFrame::createWithTexture(blank(), Rect(0, 0, 1, 1));
    cache()->addSpriteFrame(replacement, "hero");
    // An alias leads to a name and not to a frame, so "a" follows "hero" to the replacement.
    EXPECT_EQ(cache()->getSpriteFrameByName("a"), replacement);
}

TEST_F(SpriteFrameCacheTest, PixelsBecomePointsAtTheContentScaleFactor) {
    // Has to be set before the sheet is added, because that is when the frame works out its points
    // from the sheet's pixels.
    fern::Director::getInstance()->setContentScaleFactor(2);
    addSheet(
        plist(key("frames",
                  dict(key("wide", dict(key("frame", str("{{0,0},{100,60}}")) + key("offset", str("{4,2}")) +
                                        key("sourceSize", str("{100,60}")))))) +
              metadata(1)),
        blank(128, 64));
    SpriteFrame* frame = cache()->getSpriteFrameByName("wide");
    // Put back before the first assertion, since a failed ASSERT leaves the test at once and the
    // director is shared. It also shows that the frame keeps its points: 100 x 60 pixels stay 50 x
    // 30 points with the factor at 1 again.
    fern::Director::getInstance()->setContentScaleFactor(1);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getRect(), Rect(0, 0, 50, 30));
    EXPECT_EQ(frame->getOffset(), Vec2(2, 1));
    EXPECT_EQ(frame->getOriginalSize(), Size(50, 30));
}

TEST_F(SpriteFrameCacheTest, IntegerListsSplitAtEverySpace) {
    // The text is cut at each single space and an empty piece counts as 0. So two spaces in a row
    // give an extra 0, as do a leading space, a trailing space and an empty string. A number too
    // large for an int stops at 2147483647 instead of wrapping round.
    const std::vector<std::pair<std::string, std::vector<int>>> cases = {
        {"1 2  3", {1, 2, 0, 3}},
        {"", {0}},
        {" 7", {0, 7}},
        {"7 ", {7, 0}},
        {"-4 99999999999", {-4, 2147483647}}};
    for (const auto& c : cases) {
        // A fresh vector for each case, so nothing from the one before can end up in the
        // comparison.
        std::vector<int> result;
        cache()->parseIntegerList(c.first, result);
        EXPECT_EQ(result, c.second) << "\"" << c.first << "\"";
    }
}

TEST_F(SpriteFrameCacheTest, PolygonFramesCarryTheirMeshToSprites) {
    // One triangle. Both vertices and verticesUV are flat lists of x y pairs, and triangles holds
    // three indices into them.
    const std::string frame = key("spriteSize", str("{10,20}")) + key("textureRect", str("{{0,0},{10,20}}")) +
                              key("spriteOffset", str("{0,0}")) + key("spriteSourceSize", str("{10,20}")) +
                              key("aliases", "<array/>") + key("vertices", str("0 0 10 0 10 20")) +
                              key("verticesUV", str("0 0 10 0 10 20")) + key("triangles", str("0 1 2"));
    // The size in the metadata matches the 64 x 64 texture, so texture coordinates come out the
    // same whichever of the two they are divided by.
    addSheet(plist(key("frames", dict(key("shard", dict(frame)))) + metadata(3, key("size", str("{64,64}")))),
             blank());
    SpriteFrame* shard = cache()->getSpriteFrameByName("shard");
    ASSERT_NE(shard, nullptr);
    ASSERT_TRUE(shard->hasPolygonInfo());
    const fern::Triangles& mesh = shard->getPolygonInfo().triangles;
    ASSERT_EQ(mesh.vertCount, 3);
    // The sheet measures y downwards from the top, a sprite upwards from the bottom, so y becomes
    // 20 - y: (0, 0) turns into (0, 20) and (10, 20) into (10, 0).
    EXPECT_EQ(mesh.verts[0].vertices, fern::Vec3(0, 20, 0));
    EXPECT_EQ(mesh.verts[1].vertices, fern::Vec3(10, 20, 0));
    EXPECT_EQ(mesh.verts[2].vertices, fern::Vec3(10, 0, 0));
    // Texture coordinates are not turned over: pixel row 20 of 64 gives 0.3125.
    EXPECT_FLOAT_EQ(mesh.verts[2].texCoords.v, 20.0f / 64);
    EXPECT_EQ(shard->getPolygonInfo().rect, Rect(0, 0, 10, 20));

    Sprite* sprite = Sprite::createWithSpriteFrame(shard);
    EXPECT_EQ(sprite->getPolygonInfo().triangles.vertCount, 3);
    // Different storage, so a sprite can change its vertices without altering the frame, or the
    // other sprites made from it.
    EXPECT_NE(sprite->getPolygonInfo().triangles.verts, mesh.verts) << "a copy of its own";
    // Cloning a frame leaves the mesh behind, so a clone gives a plain rectangle.
    EXPECT_FALSE(shard->clone()->hasPolygonInfo());
}

// A frame reaching past its texture reads nothing outside it (coordinates clamp to the edge): the sheet
// keeps it, and every such frame is named in the log.
TEST_F(SpriteFrameCacheTest, FramesReachingOutsideTheirTextureAreKeptAndLogged) {
    // 16 x 4 pixels: black, with a green last column.
    sprite_test::Rgba pixels;
    // All four rows are alike, so the pixels read below depend on the column alone.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 16; ++x) {
            const sprite_test::Rgba texel =
                x == 15 ? sprite_test::Rgba{0, 255, 0, 255} : sprite_test::Rgba{0, 0, 0, 255};
            pixels.insert(pixels.end(), texel.begin(), texel.end());
        }
    }
    fern::Texture2D* texture = sprite_test::texture("green edge", 16, 4, pixels);
    // The texture is 16 pixels wide. "wide" ends at 12 + 8 = 20. "turned" is 2 x 8 but lies on its
    // side, so it also spans 8 columns and ends at 20. "negative" starts at -1. "good" fits and
    // serves as the control. None of them has an offset, which may be left out.
    const std::string frames =
        key("good", dict(key("frame", str("{{0,0},{4,4}}")) + key("sourceSize", str("{4,4}")))) +
        key("wide", dict(key("frame", str("{{12,0},{8,4}}")) + key("sourceSize", str("{8,4}")))) +
        key("turned", dict(key("frame", str("{{12,0},{2,8}}")) + key("rotated", "<true/>") +
                           key("sourceSize", str("{2,8}")))) +
        key("negative", dict(key("frame", str("{{-1,0},{2,2}}")) + key("sourceSize", str("{2,2}"))));
    testing::internal::CaptureStdout();
    addSheet(plist(key("frames", dict(frames)) + metadata(2)), texture);
    const std::string log = testing::internal::GetCapturedStdout();

    // Reaching outside is reported but is no reason to refuse the sheet, so both the frames and
    // the messages have to be there. The message has to name the frame, or a faulty sheet would be
    // hard to trace.
    EXPECT_EQ(log.find("refused"), std::string::npos) << log;
    EXPECT_EQ(log.find("\"good\""), std::string::npos) << log;
    for (const char* name : {"good", "wide", "turned", "negative"}) {
        SpriteFrame* frame = cache()->getSpriteFrameByName(name);
        ASSERT_NE(frame, nullptr) << name;
        EXPECT_EQ(frame->getTexture(), texture) << name;
        if (std::string(name) != "good") {
            EXPECT_NE(log.find(std::string("frame \"") + name + "\" at "), std::string::npos) << log;
        }
    }
    // The rectangle is kept as written and not cut down to the texture, so the sprite keeps its
    // full width.
    EXPECT_EQ(cache()->getSpriteFrameByName("wide")->getRectInPixels(), Rect(12, 0, 8, 4));

    // The four columns past the texture's edge repeat its green last column.
    Sprite* sprite = Sprite::createWithSpriteFrame(cache()->getSpriteFrameByName("wide"));
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setScale(4);
    sprite_test::showFrame({sprite});
    // At 4 points a texel, x 2 is sheet column 12, black; x 13 is column 15, the green edge; and x
    // 30 would be column 19, which the clamp turns into column 15.
    EXPECT_EQ(readPixel(2, 8), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(readPixel(13, 8), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(30, 8), (Pixel{0, 255, 0, 255}));
}

TEST_F(SpriteFrameCacheTest, DamagedSheetsAreRefusedWhole) {
    // A sound frame to put beside damaged parts: if it turned up in the cache, the sheet would
    // have been added in pieces.
    const std::string good =
        key("good", dict(key("frame", str("{{0,0},{4,4}}")) + key("sourceSize", str("{4,4}"))));
    // Only the three lists vary, so a refusal can come from nothing but the mesh.
    auto polygon = [](const std::string& vertices, const std::string& uvs, const std::string& triangles) {
        return key("shard", dict(key("spriteSize", str("{4,4}")) + key("textureRect", str("{{0,0},{4,4}}")) +
                                 key("spriteSourceSize", str("{4,4}")) + key("vertices", str(vertices)) +
                                 key("verticesUV", str(uvs)) + key("triangles", str(triangles))));
    };
    struct Case {
        std::string sheet;
        std::string log;
    };
    // In order: two texture coordinates for three vertices; index 3 where 0 to 2 exist; five
    // numbers, which leave half a vertex; a negative index; a frame that is plain text next to a
    // sound one; an unknown format; and a frames entry that is no dictionary. The second string is
    // the part of the log that has to name the reason.
    const std::vector<Case> cases = {
        {plist(key("frames", dict(polygon("0 0 4 0 4 4", "0 0 4 0", "0 1 2"))) + metadata(3)),
         "polygon mesh"},
        {plist(key("frames", dict(polygon("0 0 4 0 4 4", "0 0 4 0 4 4", "0 1 3"))) + metadata(3)),
         "polygon mesh"},
        {plist(key("frames", dict(polygon("0 0 4 0 4", "0 0 4 0 4 4", "0 1 1"))) + metadata(3)),
         "polygon mesh"},
        {plist(key("frames", dict(polygon("0 0 4 0 4 4", "0 0 4 0 4 4", "0 -1 2"))) + metadata(3)),
         "polygon mesh"},
        {plist(key("frames", dict(good + key("odd", str("text")))) + metadata(2)), "not a dictionary"},
        {plist(key("frames", dict(good)) + metadata(7)), "format 7"},
        {plist(key("frames", str("none"))), "without frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        testing::internal::CaptureStdout();
        // Checking comes before adding: one bad entry keeps out the whole sheet, so callers do not
        // meet a sheet that is half there.
        addSheet(c.sheet, blank());
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        EXPECT_EQ(cache()->getSpriteFrameByName("good"), nullptr) << "nothing of the sheet is added";
        EXPECT_EQ(cache()->getSpriteFrameByName("shard"), nullptr);
    }
}

class SpriteSheetFileTest : public SpriteFrameCacheTest {
protected:
    // An opaque white picture: four bytes a pixel, all 255. The path is relative to the temporary
    // folder, and the bytes are copied by iterator, so a zero byte in the PNG does not end the
    // string.
    void writePng(const std::string& relative, int width, int height) {
        const auto png = image_fixtures::encodePng({width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                                                    image_fixtures::Bytes(size_t(width * height * 4), 255)});
        folder.write(relative, std::string(png.begin(), png.end()));
    }

    fern_test::TemporaryFolder folder;
};

TEST_F(SpriteSheetFileTest, ASheetIsReadOnceWithTheTextureItNames) {
    const std::string frame = dict(key("frame", str("{{0,0},{2,2}}")) + key("sourceSize", str("{2,2}")));
    // Without metadata: format 0 over the sheet's own name with ".png".
    writePng("plain.png", 4, 4);
    // Has width and height alone; x and y are left out and count as 0, so the frame starts at the
    // texture's corner.
    const std::string plainSheet = folder.write(
        "plain.plist", plist(key("frames", dict(key("p", dict(key("width", "<integer>2</integer>") +
                                                              key("height", "<integer>2</integer>")))))));
    cache()->addSpriteFramesWithFile(plainSheet);
    ASSERT_NE(cache()->getSpriteFrameByName("p"), nullptr);
    EXPECT_EQ(cache()->getSpriteFrameByName("p")->getRectInPixels(), Rect(0, 0, 2, 2));
    EXPECT_TRUE(cache()->isSpriteFramesWithFileLoaded(plainSheet));

    // The metadata's texture name is relative to the sheet.
    writePng("sub/pictures.png", 4, 4);
    // The texture is named without its folder, so it is found only if the name is resolved against
    // the sheet's place in sub/ and not against the root.
    const std::string named =
        folder.write("sub/named.plist", plist(key("frames", dict(key("n", frame))) +
                                              metadata(2, key("textureFileName", str("pictures.png")))));
    cache()->addSpriteFramesWithFile(named);
    ASSERT_NE(cache()->getSpriteFrameByName("n"), nullptr);
    // The texture cache can tell which file a texture came from, which shows that the right
    // picture was loaded and not just some picture.
    EXPECT_NE(fern::Director::getInstance()
                  ->getTextureCache()
                  ->getTextureFilePath(cache()->getSpriteFrameByName("n")->getTexture())
                  .find("sub/pictures.png"),
              std::string::npos);

    // Read once: a changed file is not read again.
    folder.write("sub/named.plist", plist(key("frames", dict(key("m", frame))) +
                                          metadata(2, key("textureFileName", str("pictures.png")))));
    // The file now holds "m" in place of "n". Since "m" is not found, the second call has stopped
    // at the record of loaded sheets without parsing again.
    cache()->addSpriteFramesWithFile(named);
    EXPECT_EQ(cache()->getSpriteFrameByName("m"), nullptr);

    // A sheet whose texture is missing is tried again later.
    const std::string lonely =
        folder.write("lonely.plist", plist(key("frames", dict(key("l", frame))) + metadata(2)));
    cache()->addSpriteFramesWithFile(lonely);
    // A sheet is recorded as loaded only once its texture is there. If the failed attempt were
    // recorded too, the second call below would return early and "l" would stay missing.
    EXPECT_FALSE(cache()->isSpriteFramesWithFileLoaded(lonely));
    writePng("lonely.png", 4, 4);
    cache()->addSpriteFramesWithFile(lonely);
    EXPECT_NE(cache()->getSpriteFrameByName("l"), nullptr);
}

// Runs a complete sheet of the game through the same path as the small ones. FERN_GAME_RES_DIR is
// a string constant set when the tests are built. A single known frame stands for the rest: its
// rectangle shows that the numbers were read, and the log shows that the sheet was not refused.
TEST_F(SpriteSheetFileTest, TheGamesSheetLoads) {
    testing::internal::CaptureStdout();
    cache()->addSpriteFramesWithFile(std::string(FERN_GAME_RES_DIR) + "/hd/game_res.plist");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("refused"), std::string::npos) << log;
    SpriteFrame* boss = cache()->getSpriteFrameByName("boss0_10.png");
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->getRectInPixels(), Rect(2, 2, 180, 180));
}

}  // namespace
