/*
 * Checks how a character-map font is read from a property list and what such a font answers to
 * layout queries. The fixture makes a temporary folder's res/ the bundle's resource path, so each
 * plist is written below res/ and then read by its relative name. Teardown destroys the FileUtils
 * instance, so the next test starts with a new one.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/data/Bundle.h"
#include "platform/FileUtils.h"
#include "support/TemporaryFolder.h"
#include "text/FontCharMap.h"

using namespace fern;

namespace {

std::string plist(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>" +
           entries + "</dict></plist>\n";
}

class FontCharMapTest : public testing::Test {
protected:
    void SetUp() override { host::Bundle::main().setResourcePath(folder.file("res")); }
    void TearDown() override { FileUtils::destroyInstance(); }
    fern_test::TemporaryFolder folder;
};

class TextureLessCharMap : public FontCharMap {
public:
    TextureLessCharMap() : FontCharMap(nullptr, 10, 32, 48) {}
};

}  // namespace

TEST_F(FontCharMapTest, APropertyListNamesItsImageBesideItAndTheCells) {
    // The height is a string element and the other numbers are integers; both kinds must read as
    // numbers.
    folder.write("res/fonts/digits.plist", plist("<key>textureFilename</key><string>digits.png</string>"
                                                 "<key>itemWidth</key><integer>10</integer>"
                                                 "<key>itemHeight</key><string>32</string>"
                                                 "<key>firstChar</key><integer>48</integer>"));
    FontCharMap::Description d = FontCharMap::readPropertyList("fonts/digits.plist");
    EXPECT_EQ(d.imagePath, folder.file("res/fonts/digits.png"));
    EXPECT_EQ(d.itemWidth, 10);
    EXPECT_EQ(d.itemHeight, 32);
    EXPECT_EQ(d.firstChar, 48);
}

TEST_F(FontCharMapTest, MissingKeysReadAsEmptyAndZero) {
    folder.write("res/empty.plist", plist(""));
    FontCharMap::Description d = FontCharMap::readPropertyList("empty.plist");
    // With no file name the plist's folder is still put in front, so the path is the bare folder
    // and not an empty string.
    EXPECT_EQ(d.imagePath, folder.file("res/"));
    EXPECT_EQ(d.itemWidth, 0);
    EXPECT_EQ(d.itemHeight, 0);
    EXPECT_EQ(d.firstChar, 0);
}

TEST_F(FontCharMapTest, CharacterMapsDoNotKern) {
    auto* font = new TextureLessCharMap();
    int count = 7;
    EXPECT_EQ(font->getHorizontalKerningForTextUTF16(u"AV", count), nullptr);
    // The null return leaves the caller's count as it was.
    EXPECT_EQ(count, 7);
    EXPECT_EQ(font->getFontMaxHeight(), 0);
    font->release();
}
