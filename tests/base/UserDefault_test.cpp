#include <gtest/gtest.h>

#include <cstdlib>

#include "base/UserDefault.h"
#include "host/UserDefaults.h"
#include "platform/FileUtils.h"
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

using fern::UserDefault;

namespace {

// The store and the legacy path are fixed for the life of the process, so every test shares one
// data folder and uses keys of its own.
class UserDefaultTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dataFolder = new fern_test::TemporaryFolder();
        ::setenv("FERN_DATA_DIR", dataFolder->path().c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete dataFolder;
        dataFolder = nullptr;
    }
    void SetUp() override {
        settings = UserDefault::getInstance();
        std::remove(UserDefault::getXmlFilePath().c_str());
    }
    void TearDown() override {
        std::remove(UserDefault::getXmlFilePath().c_str());
        UserDefault::destroyInstance();
    }

    void writeLegacy(const std::string& xml) {
        std::FILE* file = std::fopen(UserDefault::getXmlFilePath().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(xml.data(), 1, xml.size(), file);
        std::fclose(file);
    }
    std::string legacy() { return fern_test::readFile(UserDefault::getXmlFilePath()); }

    static fern_test::TemporaryFolder* dataFolder;
    UserDefault* settings = nullptr;
};

fern_test::TemporaryFolder* UserDefaultTest::dataFolder = nullptr;

}  // namespace

TEST_F(UserDefaultTest, ValuesAreKeptWithoutAFlushAndDeletedWithOne) {
    EXPECT_EQ(settings->getIntegerForKey("plain.best", 3), 3);
    settings->setIntegerForKey("plain.best", 7);
    EXPECT_EQ(settings->getIntegerForKey("plain.best", 3), 7);
    settings->deleteValueForKey("plain.best");
    EXPECT_EQ(settings->getIntegerForKey("plain.best", 3), 3);
    EXPECT_EQ(settings->getStringForKey("plain.none", "dflt"), "dflt");
    EXPECT_TRUE(settings->getDataForKey("plain.none").isNull());
}

TEST_F(UserDefaultTest, TypedReadsConvertBetweenKinds) {
    settings->setIntegerForKey("conv.int", 12);
    settings->setFloatForKey("conv.float", 2.75f);
    settings->setStringForKey("conv.text", "12.5");
    settings->setBoolForKey("conv.bool", true);
    settings->setDoubleForKey("conv.double", -1.5);
    EXPECT_EQ(settings->getFloatForKey("conv.int"), 12.0f);
    EXPECT_EQ(settings->getIntegerForKey("conv.float"), 2);
    EXPECT_EQ(settings->getIntegerForKey("conv.text"), 12);
    EXPECT_EQ(settings->getDoubleForKey("conv.text"), 12.5);
    EXPECT_EQ(settings->getIntegerForKey("conv.bool"), 1);
    EXPECT_EQ(settings->getIntegerForKey("conv.double"), -1);
    EXPECT_EQ(settings->getStringForKey("conv.int"), "12");
    EXPECT_TRUE(settings->getBoolForKey("conv.text"));

    fern::Data bytes;
    const unsigned char raw[] = {0, 1, 255};
    bytes.copy(raw, 3);
    settings->setDataForKey("conv.data", bytes);
    fern::Data read = settings->getDataForKey("conv.data");
    ASSERT_EQ(read.getSize(), 3);
    EXPECT_EQ(read.getBytes()[2], 255);
    EXPECT_EQ(settings->getStringForKey("conv.data", "no text"), "no text");
}

TEST_F(UserDefaultTest, LegacyValuesMoveIntoTheStoreOneKeyAtATime) {
    writeLegacy(
        "<root><best>42</best><loud>TRUE</loud><name> ann </name><blob>AAH/</blob><bad>A=</bad>"
        "<speed>1.25</speed><hollow/><stale>1</stale></root>");
    EXPECT_EQ(settings->getIntegerForKey("best", 0), 42);
    EXPECT_EQ(host::UserDefaults::standard().integerForKey("best"), 42);
    EXPECT_EQ(legacy().find("<best>"), std::string::npos);
    EXPECT_NE(legacy().find("<loud>"), std::string::npos);

    EXPECT_FALSE(settings->getBoolForKey("loud", true));
    EXPECT_EQ(settings->getStringForKey("name"), " ann ");
    EXPECT_EQ(settings->getDoubleForKey("speed"), 1.25);
    fern::Data blob = settings->getDataForKey("blob");
    ASSERT_EQ(blob.getSize(), 3);
    EXPECT_EQ(blob.getBytes()[2], 0xFF);

    // Base64 that cannot be decoded stays in the file and the default answers.
    EXPECT_TRUE(settings->getDataForKey("bad").isNull());
    EXPECT_NE(legacy().find("<bad>"), std::string::npos);

    EXPECT_EQ(settings->getIntegerForKey("hollow", 9), 9);
    EXPECT_EQ(legacy().find("hollow"), std::string::npos);

    settings->setIntegerForKey("stale", 5);
    EXPECT_EQ(settings->getIntegerForKey("stale"), 5);

    settings->setIntegerForKey("bad", 0);
    EXPECT_NE(legacy().find("<root"), std::string::npos);
    EXPECT_EQ(settings->getIntegerForKey("anything"), 0);  // the emptied file goes on the next lookup
    EXPECT_FALSE(fern::FileUtils::getInstance()->isFileExist(UserDefault::getXmlFilePath()));
}

TEST_F(UserDefaultTest, AnUnreadableLegacyFileIsLoggedAndLeftAlone) {
    settings->setIntegerForKey("keep.me", 4);
    struct Case {
        const char* contents;
        const char* message;
    };
    for (const Case& c : {Case{"", "can not read xml file"}, Case{"<root><a>1</a", "read root node error"},
                          Case{"\x01\x02 binary junk", "read root node error"}}) {
        SCOPED_TRACE(c.message);
        writeLegacy(c.contents);
        testing::internal::CaptureStderr();
        EXPECT_EQ(settings->getIntegerForKey("keep.me", 0), 4);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos);
        EXPECT_EQ(legacy(), c.contents);
    }
}

TEST_F(UserDefaultTest, FlushedValuesSurviveTheProcess) {
    int status = fern_test::runInChild([] {
        UserDefault* child = UserDefault::getInstance();
        child->setIntegerForKey("survive.best", 99);
        child->setStringForKey("survive.name", "kept");
        child->flush();
        child->setIntegerForKey("survive.unflushed", 1);
        return 0;
    });
    ASSERT_EQ(status, 0);
    host::UserDefaults onDisk(host::UserDefaults::standard().filePath());
    EXPECT_EQ(onDisk.integerForKey("survive.best"), 99);
    EXPECT_EQ(onDisk.stringForKey("survive.name"), "kept");
    EXPECT_FALSE(onDisk.objectForKey("survive.unflushed"));
}

TEST_F(UserDefaultTest, SavedTextsAndKeysReadBackExactly) {
    struct Case {
        std::string key;
        std::string value;
    };
    const Case cases[] = {
        {"exact.blank", " "},
        {"exact.newline", "\n"},
        {"exact.tab", "\t"},
        {"exact.return", "a\rb"},
        {"exact.crlf", "line\r\n"},
        {"exact.ends", "  both ends  "},
        {"exact.controls", "\x01\x0b\x0c\x1f"},
        {"exact.markup", "<a> & \"b\" ]]>"},
        {"exact.utf8", "snow \xe2\x98\x83"},
        {"exact.empty", ""},
        {"\f", "a form-feed key"},
        {" ", "a blank key"},
        {"\r", "a carriage-return key"},
        {"", "the empty key"},
    };
    int status = fern_test::runInChild([&cases] {
        UserDefault* child = UserDefault::getInstance();
        for (const Case& c : cases) child->setStringForKey(c.key.c_str(), c.value);
        child->setStringForKey("exact.zero", std::string("a\0b", 3));
        child->flush();
        return 0;
    });
    ASSERT_EQ(status, 0);

    host::UserDefaults onDisk(host::UserDefaults::standard().filePath());
    for (const Case& c : cases) {
        EXPECT_EQ(onDisk.stringForKey(c.key), c.value) << "key \"" << c.key << "\"";
    }
    // The platform takes texts as C strings, in memory and on disk alike.
    EXPECT_EQ(onDisk.stringForKey("exact.zero"), "a");
    settings->setStringForKey("exact.zero.unsaved", std::string("a\0b", 3));
    EXPECT_EQ(settings->getStringForKey("exact.zero.unsaved"), "a");
}
