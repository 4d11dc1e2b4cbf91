#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/UserDefault.h"
#include "host/app/LaunchRegistry.h"
#include "host/data/UserDefaults.h"
#include "platform/FileUtils.h"
#include "support/ChildProcess.h"
#include "support/FileEvents.h"
#include "support/Occurrences.h"
#include "support/TemporaryFolder.h"

using fern::UserDefault;

namespace {

// The store and the legacy path live in the data folder the test program gives each test.
class UserDefaultTest : public testing::Test {
protected:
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
    static std::string legacyFolder() {
        const std::string& path = UserDefault::getXmlFilePath();
        return path.substr(0, path.rfind('/'));
    }
    // What a new launch of the process starts from: the store's saved values, nothing parsed yet.
    void relaunch() {
        UserDefault::destroyInstance();
        host::LaunchRegistry::run(host::LaunchStep::USER_DEFAULTS);
        settings = UserDefault::getInstance();
    }

    UserDefault* settings = nullptr;
};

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
        "<root><best>42</best><loud>TRUE</loud><name> ann "
        "</name><note>a&#12;b</note><blob>AAH/</blob><bad>A=</bad>"
        "<speed>1.25</speed><hollow/><stale>1</stale></root>");
    EXPECT_EQ(settings->getIntegerForKey("best", 0), 42);
    EXPECT_EQ(host::UserDefaults::standard().integerForKey("best"), 42);
    EXPECT_EQ(legacy().find("<best>"), std::string::npos);
    EXPECT_NE(legacy().find("<loud>"), std::string::npos);

    EXPECT_FALSE(settings->getBoolForKey("loud", true));
    EXPECT_EQ(settings->getStringForKey("name"), " ann ");
    // A text moves in as the store keeps it: the first read gives what every later one gives.
    EXPECT_EQ(settings->getStringForKey("note"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(settings->getStringForKey("note"),
              "a\xEF\xBF\xBD"
              "b");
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

TEST_F(UserDefaultTest, SavedTextsAndKeysReadBackExactlyButForWhatXmlCannotHold) {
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
        {"exact.markup", "<a> & \"b\" ]]>"},
        {"exact.utf8", "snow \xe2\x98\x83"},
        {"exact.empty", ""},
        {" ", "a blank key"},
        {"\r", "a carriage-return key"},
        {"", "the empty key"},
    };
    int status = fern_test::runInChild([&cases] {
        UserDefault* child = UserDefault::getInstance();
        for (const Case& c : cases) child->setStringForKey(c.key.c_str(), c.value);
        child->setStringForKey("exact.zero", std::string("a\0b", 3));
        child->setStringForKey("replaced.controls", "\x01\x0b\x0c\x1f");
        child->setStringForKey("\f", "a form-feed key");
        child->flush();
        return 0;
    });
    ASSERT_EQ(status, 0);

    host::UserDefaults onDisk(host::UserDefaults::standard().filePath());
    for (const Case& c : cases) {
        EXPECT_EQ(onDisk.stringForKey(c.key), c.value) << "key \"" << c.key << "\"";
    }
    // The file is XML, which cannot hold most control characters: they are saved as U+FFFD.
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(onDisk.stringForKey("replaced.controls"),
              replacement + replacement + replacement + replacement);
    EXPECT_EQ(onDisk.stringForKey(replacement), "a form-feed key");
    // The platform takes texts as C strings, in memory and on disk alike.
    EXPECT_EQ(onDisk.stringForKey("exact.zero"), "a");
    settings->setStringForKey("exact.zero.unsaved", std::string("a\0b", 3));
    EXPECT_EQ(settings->getStringForKey("exact.zero.unsaved"), "a");
    // So is what the file cannot hold: a text reads back in this run as the next launch will read it.
    settings->setStringForKey("replaced.unsaved", "a\fb\xe9");
    EXPECT_EQ(settings->getStringForKey("replaced.unsaved"), "a" + replacement + "b" + replacement);
    EXPECT_EQ(UserDefault::storedText("a\fb\xe9"), "a" + replacement + "b" + replacement);
}

TEST_F(UserDefaultTest, TheLegacyFileIsReadOnceForAllLookupsUntilItChanges) {
    writeLegacy("<root><best>42</best><speed>2.5</speed><kept>k</kept></root>");
    fern_test::FileEvents file(legacyFolder(), "UserDefault.xml");
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(settings->getIntegerForKey(("absent." + std::to_string(i)).c_str(), -i), -i);
    }
    settings->setIntegerForKey("absent.set", 1);
    EXPECT_EQ(settings->getIntegerForKey("best", 0), 42);
    EXPECT_EQ(settings->getDoubleForKey("speed"), 2.5);
    EXPECT_EQ(settings->getIntegerForKey("absent.after", 5), 5);
    EXPECT_EQ(file.opens(), 1);
    // Each migration saves the file, as a whole file put in its place.
    EXPECT_EQ(file.writes(), 2);
    EXPECT_EQ(legacy().find("<best>"), std::string::npos);
    EXPECT_NE(legacy().find("<kept>k</kept>"), std::string::npos);

    // A file changed by someone else is read again.
    writeLegacy("<root><fresh>7</fresh></root>");
    EXPECT_EQ(settings->getIntegerForKey("fresh", 0), 7);
}

TEST_F(UserDefaultTest, RewritesOfTheLegacyFileCutShortLeaveNoTemporariesBehind) {
    const std::string temporary = UserDefault::getXmlFilePath() + ".fern-partial-q7Tz0K";
    // The user's own copy, named like the temporaries of earlier versions.
    const std::string backup = UserDefault::getXmlFilePath() + ".backup";
    for (const std::string& path : {temporary, backup}) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("<root><half", file);
        std::fclose(file);
    }
    writeLegacy("<root><left>3</left><pad/></root>");
    EXPECT_EQ(settings->getIntegerForKey("left"), 3);
    EXPECT_FALSE(fern_test::exists(temporary));
    EXPECT_EQ(fern_test::readFile(backup), "<root><half");
    std::remove(backup.c_str());
}

TEST_F(UserDefaultTest, FlushesInsideABatchReachTheDiskTogetherWhenTheOutermostBatchEnds) {
    const std::string file = host::UserDefaults::standard().filePath();
    {
        UserDefault::FlushBatch outer;
        settings->setIntegerForKey("batch.a", 1);
        settings->flush();
        {
            UserDefault::FlushBatch inner;
            settings->setStringForKey("batch.b", "two");
            settings->flush();
        }
        settings->deleteValueForKey("batch.none");
        EXPECT_FALSE(host::UserDefaults(file).objectForKey("batch.a"));
        EXPECT_FALSE(host::UserDefaults(file).objectForKey("batch.b"));
        EXPECT_EQ(settings->getIntegerForKey("batch.a"), 1);
    }
    host::UserDefaults onDisk(file);
    EXPECT_EQ(onDisk.integerForKey("batch.a"), 1);
    EXPECT_EQ(onDisk.stringForKey("batch.b"), "two");

    // A batch without a flush in it writes nothing.
    fern_test::FileEvents events(file.substr(0, file.rfind('/')), file.substr(file.rfind('/') + 1));
    {
        UserDefault::FlushBatch quiet;
        settings->setIntegerForKey("batch.unflushed", 3);
    }
    EXPECT_EQ(events.writes(), 0);
}

// A flush after setters that store what the keys already hold, after reads, or after deleting a key that
// holds nothing writes no file; the first real change is written by the next flush.
TEST_F(UserDefaultTest, AFlushWithNothingChangedWritesNothing) {
    const std::string file = host::UserDefaults::standard().filePath();
    settings->setIntegerForKey("quiet.count", 5);
    settings->setStringForKey("quiet.name", "fern");
    settings->setBoolForKey("quiet.flag", true);
    settings->setDoubleForKey("quiet.ratio", 0.25);
    settings->flush();

    fern_test::FileEvents events(file.substr(0, file.rfind('/')), file.substr(file.rfind('/') + 1));
    settings->setIntegerForKey("quiet.count", 5);
    settings->setStringForKey("quiet.name", "fern");
    settings->setBoolForKey("quiet.flag", true);
    settings->setDoubleForKey("quiet.ratio", 0.25);
    settings->flush();
    EXPECT_EQ(settings->getIntegerForKey("quiet.count"), 5);
    settings->flush();
    settings->deleteValueForKey("quiet.never-set");
    {
        UserDefault::FlushBatch batch;
        settings->setIntegerForKey("quiet.count", 5);
        settings->flush();
    }
    EXPECT_EQ(events.writes(), 0);

    settings->setIntegerForKey("quiet.count", 6);
    settings->flush();
    settings->flush();
    EXPECT_EQ(events.writes(), 1);
    EXPECT_EQ(host::UserDefaults(file).integerForKey("quiet.count"), 6);
}

// A legacy file that cannot be rewritten or removed stays as it was across launches; the values it gave
// once must not come back over newer ones.
TEST_F(UserDefaultTest, AKeyMovesOutOfALegacyFileThatStaysOnlyOnce) {
    const std::string stays = "<root><info_best_num>88</info_best_num><loud>true</loud><pad>x</pad></root>";
    writeLegacy(stays);
    EXPECT_EQ(settings->getIntegerForKey("info_best_num"), 88);
    settings->setIntegerForKey("info_best_num", 100);
    settings->flush();

    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        relaunch();
        writeLegacy(stays);
        EXPECT_EQ(settings->getIntegerForKey("info_best_num"), 100);
        settings->setIntegerForKey("info_best_num", 100);
        settings->flush();
    }
    // A key not yet taken still moves, once.
    EXPECT_TRUE(settings->getBoolForKey("loud"));
    settings->setBoolForKey("loud", false);
    settings->flush();
    relaunch();
    writeLegacy(stays);
    EXPECT_FALSE(settings->getBoolForKey("loud", true));
    EXPECT_EQ(settings->getIntegerForKey("info_best_num"), 100);
}

TEST_F(UserDefaultTest, AMigrationKilledBeforeTheFlushLeavesTheLegacyValueToMoveAgain) {
    writeLegacy("<root><coins>12</coins><pad>x</pad></root>");
    const int status = fern_test::runInChild([] {
        UserDefault::FlushBatch held;
        if (UserDefault::getInstance()->getIntegerForKey("coins") != 12) return 1;
        ::_exit(0);  // ends with the batch's write still held
    });
    ASSERT_EQ(status, 0);
    EXPECT_NE(legacy().find("<coins>12</coins>"), std::string::npos);
    EXPECT_EQ(settings->getIntegerForKey("coins"), 12);
}

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

// Keys a game makes from a player's name cut to a length, or from other outside text.
const std::pair<const char*, std::string> kBrokenKeys[] = {
    {"cut inside a 2-byte character", "two \xC3"},
    {"cut inside a 3-byte character", "three \xE2\x82"},
    {"cut inside a 4-byte character", "four \xF0\x9F\x98"},
    {"a lone continuation byte", "a\x80z"},
    {"an overlong form", "slash \xC0\xAF"},
    {"a surrogate in UTF-8", "half \xED\xA0\x80"},
    {"a control character",
     "form\x0C"
     "feed"},
};

// One value of each kind under a key, and what a read of that kind gives.
struct Kind {
    const char* name;
    void (*set)(UserDefault*, const char* key);
    std::string (*read)(UserDefault*, const char* key);
};

const Kind kKinds[] = {
    {"integer", [](UserDefault* s, const char* key) { s->setIntegerForKey(key, 42); },
     [](UserDefault* s, const char* key) { return std::to_string(s->getIntegerForKey(key, -1)); }},
    {"string", [](UserDefault* s, const char* key) { s->setStringForKey(key, "cut \xE6\xA8"); },
     [](UserDefault* s, const char* key) { return s->getStringForKey(key, "default"); }},
    {"bool", [](UserDefault* s, const char* key) { s->setBoolForKey(key, true); },
     [](UserDefault* s, const char* key) {
         return std::string(s->getBoolForKey(key, false) ? "true" : "false");
     }},
    {"float", [](UserDefault* s, const char* key) { s->setFloatForKey(key, 2.75f); },
     [](UserDefault* s, const char* key) { return std::to_string(s->getFloatForKey(key, -1.0f)); }},
    {"double", [](UserDefault* s, const char* key) { s->setDoubleForKey(key, 0.1); },
     [](UserDefault* s, const char* key) { return std::to_string(s->getDoubleForKey(key, -1.0)); }},
    {"data",
     [](UserDefault* s, const char* key) {
         const unsigned char bytes[] = {0, 1, 255};
         fern::Data data;
         data.copy(bytes, 3);
         s->setDataForKey(key, data);
     },
     [](UserDefault* s, const char* key) {
         const fern::Data data = s->getDataForKey(key);
         return data.isNull() ? std::string("null")
                              : std::string(reinterpret_cast<const char*>(data.getBytes()),
                                            static_cast<size_t>(data.getSize()));
     }},
};

}  // namespace

// A game that makes a key of a player's name cut to a length reads what it set, in the run that set it
// and after every later launch.
TEST_F(UserDefaultTest, AKeyThatIsNotWellFormedUtf8KeepsItsValueAcrossARelaunch) {
    struct Read {
        const char* what;
        const Kind* kind;
        std::string key;
        std::string value;
    };
    std::vector<Read> inTheRun;
    for (const auto& [what, broken] : kBrokenKeys) {
        for (const Kind& kind : kKinds) {
            const std::string key = std::string(kind.name) + " " + broken;
            const std::string unset = kind.read(settings, key.c_str());
            kind.set(settings, key.c_str());
            inTheRun.push_back({what, &kind, key, kind.read(settings, key.c_str())});
            EXPECT_NE(inTheRun.back().value, unset) << what << ", " << kind.name;
        }
    }
    settings->flush();
    relaunch();
    for (const Read& read : inTheRun) {
        EXPECT_EQ(read.kind->read(settings, read.key.c_str()), read.value)
            << read.what << ", " << read.kind->name;
    }
}

// Keys that differ only in their broken bytes are one key: each reads the value last set under either,
// in the run and after a relaunch alike. Each is logged with the key as stored when it is first set in a
// run, and so is a set that replaces the value set under the other one in this run (never the value);
// reads, and sets under the same key again, log nothing.
TEST_F(UserDefaultTest, KeysThatDifferOnlyInBrokenBytesAreOneKeyAndTheReplacementIsLogged) {
    const char* first = "player \xC3";
    const char* second = "player \xE2\x82";
    const std::string named = "\"player " + kReplacement + "\"";

    testing::internal::CaptureStderr();
    settings->setIntegerForKey(first, 10);
    EXPECT_EQ(settings->getIntegerForKey(second, -1), 10);
    settings->setIntegerForKey(first, 11);
    EXPECT_EQ(settings->getIntegerForKey(first, -1), 11);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fern_test::occurrences(log, named), 1u) << log;
    EXPECT_EQ(fern_test::occurrences(log, "alike"), 0u) << log;

    testing::internal::CaptureStderr();
    settings->setIntegerForKey(second, 31337);
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fern_test::occurrences(log, "alike as " + named), 1u) << log;
    EXPECT_EQ(fern_test::occurrences(log, "stored as " + named), 1u) << log;
    EXPECT_EQ(log.find("31337"), std::string::npos) << log;

    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        testing::internal::CaptureStderr();
        EXPECT_EQ(settings->getIntegerForKey(first, -1), 31337);
        EXPECT_EQ(settings->getIntegerForKey(second, -1), 31337);
        EXPECT_EQ(fern_test::occurrences(testing::internal::GetCapturedStderr(), "player"), 0u);
        settings->flush();
        relaunch();
    }
}

// An element of the legacy file named with broken bytes answers for its key as the store keeps it, so a key
// reads the same before its value moves and after; and it moves once, even when the file stays.
TEST_F(UserDefaultTest, ALegacyKeyThatIsNotWellFormedUtf8MovesOnceAndReadsAsTheStoreKeepsIt) {
    const std::string stays = "<root><best\xC3>42</best\xC3><pad>x</pad></root>";
    writeLegacy(stays);
    EXPECT_EQ(settings->getIntegerForKey("best\xE2\x82", 0), 42);
    EXPECT_EQ(settings->getIntegerForKey("best\xC3", 0), 42);
    settings->setIntegerForKey("best\xC3", 100);
    settings->flush();

    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        relaunch();
        writeLegacy(stays);
        EXPECT_EQ(settings->getIntegerForKey("best\xC3", 0), 100);
        EXPECT_EQ(settings->getIntegerForKey("best\xF0\x9F", 0), 100);
    }
}
