#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "host/data/AtomicFile.h"
#include "host/data/UserDefaults.h"
#include "support/ChildProcess.h"
#include "support/FileEvents.h"
#include "support/TemporaryFolder.h"

using host::PlistValue;
using host::UserDefaults;

namespace {

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename());
    return names;
}

}  // namespace

TEST(UserDefaults, TypedReadsConvertLikeThePlatform) {
    fern_test::TemporaryFolder folder;
    UserDefaults defaults(folder.file("prefs.plist"));
    defaults.setInteger("int", 12);
    defaults.setFloat("float", 2.75f);
    defaults.setObject("text", PlistValue("12.5"));
    defaults.setBool("flag", true);
    defaults.setObject("bytes", PlistValue(PlistValue::Bytes{1, 2, 3}));

    EXPECT_EQ(defaults.floatForKey("int"), 12.0f);
    EXPECT_EQ(defaults.integerForKey("float"), 2);
    EXPECT_EQ(defaults.integerForKey("text"), 12);
    EXPECT_EQ(defaults.doubleForKey("text"), 12.5);
    EXPECT_TRUE(defaults.boolForKey("text"));
    EXPECT_EQ(defaults.integerForKey("flag"), 1);
    EXPECT_EQ(defaults.stringForKey("int"), "12");
    EXPECT_EQ(defaults.stringForKey("flag"), "1");
    EXPECT_FALSE(defaults.stringForKey("bytes"));
    EXPECT_FALSE(defaults.dataForKey("text"));
    EXPECT_EQ(defaults.dataForKey("bytes"), (PlistValue::Bytes{1, 2, 3}));
    EXPECT_EQ(defaults.integerForKey("bytes"), 0);
    EXPECT_EQ(defaults.integerForKey("missing"), 0);
    EXPECT_FALSE(defaults.objectForKey("missing"));

    defaults.removeObject("int");
    EXPECT_FALSE(defaults.objectForKey("int"));
}

TEST(UserDefaults, RegisteredValuesAnswerOnlyForKeysWithoutAStoredValue) {
    fern_test::TemporaryFolder folder;
    UserDefaults defaults(folder.file("prefs.plist"));
    defaults.registerDefaults({{"volume", PlistValue(5)}});
    EXPECT_EQ(defaults.integerForKey("volume"), 5);
    defaults.setInteger("volume", 9);
    EXPECT_EQ(defaults.integerForKey("volume"), 9);
    ASSERT_TRUE(defaults.synchronize());

    UserDefaults reloaded(folder.file("prefs.plist"));
    reloaded.removeObject("volume");
    EXPECT_FALSE(reloaded.objectForKey("volume"));
}

TEST(UserDefaults, ValuesSurviveANewProcessOnlyOnceSynchronized) {
    fern_test::TemporaryFolder folder;
    std::string path = folder.file("prefs.plist");
    EXPECT_EQ(
        fern_test::runInChild([&] {
            UserDefaults defaults(path);
            defaults.setObject("config", PlistValue(PlistValue::Dictionary{{"host", PlistValue("a.b")}}));
            defaults.setInteger("best", 42);
            if (!defaults.synchronize()) return 1;
            defaults.setInteger("best", 43);  // never synchronized
            return 0;
        }),
        0);
    UserDefaults reloaded(path);
    EXPECT_EQ(reloaded.integerForKey("best"), 42);
    EXPECT_EQ(reloaded.dictionaryForKey("config"), (PlistValue::Dictionary{{"host", PlistValue("a.b")}}));
}

// Storing what a key already holds is no change and writes nothing; a value that would be written as
// other text (another kind, the other zero, a changed element deep in a dictionary) is a change.
TEST(UserDefaults, OnlyValuesThatDifferMakeASynchronizeWrite) {
    fern_test::TemporaryFolder folder;
    const std::string path = folder.file("prefs.plist");
    const PlistValue nested(PlistValue::Dictionary{
        {"list", PlistValue(PlistValue::Array{PlistValue(1), PlistValue(0.0), PlistValue("x")})}});
    struct Case {
        const char* name;
        PlistValue stored;
        PlistValue setAgain;
        bool writes;
    };
    const Case cases[] = {
        {"same integer", PlistValue(7), PlistValue(7LL), false},
        {"same text", PlistValue("abc"), PlistValue(std::string("abc")), false},
        {"same bytes", PlistValue(PlistValue::Bytes{1, 2}), PlistValue(PlistValue::Bytes{1, 2}), false},
        {"same NaN", PlistValue(std::nan("")), PlistValue(std::nan("")), false},
        {"same nested", nested, nested, false},
        {"other integer", PlistValue(7), PlistValue(8), true},
        {"integer as boolean", PlistValue(1), PlistValue(true), true},
        {"float as double", PlistValue(0.5f), PlistValue(0.5), true},
        {"the other zero", PlistValue(0.0), PlistValue(-0.0), true},
        {"nested element", nested,
         PlistValue(PlistValue::Dictionary{
             {"list", PlistValue(PlistValue::Array{PlistValue(1), PlistValue(-0.0), PlistValue("x")})}}),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults defaults(path);
        defaults.setObject("key", c.stored);
        ASSERT_TRUE(defaults.synchronize());
        fern_test::FileEvents events(folder.path(), "prefs.plist");
        defaults.setObject("key", c.setAgain);
        ASSERT_TRUE(defaults.synchronize());
        EXPECT_EQ(events.writes(), c.writes ? 1 : 0);
        // A NaN reads back as some NaN; every other value reads back with its bits.
        if (c.stored == c.stored) {
            EXPECT_TRUE(
                UserDefaults(path).objectForKey("key")->isIdenticalTo(c.writes ? c.setAgain : c.stored));
        }
    }

    // Removing a key that holds nothing is no change either.
    UserDefaults defaults(path);
    fern_test::FileEvents events(folder.path(), "prefs.plist");
    defaults.removeObject("missing");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(events.writes(), 0);
}

TEST(UserDefaults, ACorruptFileIsLoggedKeptAsideAndTheStoreStartsEmpty) {
    fern_test::TemporaryFolder folder;
    for (const char* contents :
         {"\x01\x02garbage", "<plist><array></array></plist>", "<plist><dict><key>a"}) {
        SCOPED_TRACE(contents);
        std::string path = folder.write("prefs.plist", contents);
        testing::internal::CaptureStderr();
        UserDefaults defaults(path);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("prefs.plist.unreadable"), std::string::npos);
        EXPECT_FALSE(defaults.objectForKey("a"));
        defaults.setInteger("a", 1);
        ASSERT_TRUE(defaults.synchronize());
        EXPECT_EQ(UserDefaults(path).integerForKey("a"), 1);
        // What was left of the damaged store is still there for recovery.
        std::string kept;
        ASSERT_TRUE(host::readWholeFile(path + ".unreadable", kept));
        EXPECT_EQ(kept, contents);
    }
}

TEST(UserDefaults, AFailedWriteIsReportedAndRetried) {
    fern_test::TemporaryFolder folder;
    UserDefaults defaults(folder.file("later/prefs.plist"));
    defaults.setInteger("a", 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(defaults.synchronize());
    testing::internal::GetCapturedStderr();
    folder.write("later/placeholder", "");
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(UserDefaults(folder.file("later/prefs.plist")).integerForKey("a"), 1);
}

// A writer killed at any moment leaves the file holding the last synchronized state, never a torn one.
TEST(UserDefaults, AKilledWriterLeavesTheLastSynchronizedState) {
    fern_test::TemporaryFolder folder;
    std::string path = folder.file("prefs.plist");
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    std::fflush(nullptr);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        UserDefaults defaults(path);
        for (long long round = 1;; ++round) {
            defaults.setInteger("round", round);
            defaults.setObject("payload",
                               PlistValue(std::string(64 * 1024, static_cast<char>('a' + round % 26))));
            if (!defaults.synchronize()) ::_exit(1);
            if (::write(pipeFds[1], &round, sizeof round) != sizeof round) ::_exit(2);
        }
    }
    ::close(pipeFds[1]);
    long long acknowledged = 0;
    while (acknowledged < 40 &&
           ::read(pipeFds[0], &acknowledged, sizeof acknowledged) == sizeof acknowledged) {
    }
    ::kill(child, SIGKILL);
    while (::read(pipeFds[0], &acknowledged, sizeof acknowledged) == sizeof acknowledged) {
    }
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with status " << status;

    // The kill may also land between the temporary file's creation and its rename.
    UserDefaults reloaded(path);
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"prefs.plist"});
    long long round = reloaded.integerForKey("round");
    // The kill may land after a write finished but before the child reported it.
    EXPECT_TRUE(round == acknowledged || round == acknowledged + 1) << round << " vs " << acknowledged;
    EXPECT_EQ(reloaded.stringForKey("payload"), std::string(64 * 1024, static_cast<char>('a' + round % 26)));
}

// Every write goes through a temporary named as opening the store looks for, so a write cut short at any
// moment leaves nothing that stays.
TEST(UserDefaults, WritesGoThroughTemporariesMarkedAsTheStoresOwn) {
    fern_test::TemporaryFolder folder;
    const std::string path = folder.file("prefs.plist");
    fern_test::FileEvents events(folder.path(), "prefs.plist");
    UserDefaults defaults(path);
    for (int value : {1, 2}) {
        defaults.setInteger("a", value);
        ASSERT_TRUE(defaults.synchronize());
    }
    const std::vector<std::string> temporaries = events.replacedBy();
    ASSERT_EQ(temporaries.size(), 2u);
    for (const std::string& name : temporaries) {
        EXPECT_THAT(name, testing::MatchesRegex("prefs\\.plist\\.fern-partial-[A-Za-z0-9]{6}"));
        folder.write(name, "<?xml");
    }
    testing::internal::CaptureStderr();
    UserDefaults reopened(path);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"prefs.plist"});
    EXPECT_EQ(reopened.integerForKey("a"), 2);
}

TEST(UserDefaults, OpeningTheStoreDeletesTheTemporariesOfItsInterruptedWritesAndNothingElse) {
    fern_test::TemporaryFolder folder;
    std::string path = folder.write("prefs.plist", "");
    {
        UserDefaults defaults(path);
        defaults.setInteger("a", 1);
        ASSERT_TRUE(defaults.synchronize());
    }
    // Left by writes that never reached their rename, beside names that only look alike.
    for (const char* name : {"prefs.plist.fern-partial-Ab3xZ9", "prefs.plist.fern-partial-000000",
                             "prefs.plist.Ab3xZ9", "prefs.plist.tmp", "prefs.plist.fern-partial-Ab3xZ",
                             "prefs.plist.fern-partial-Ab3xZ90", "prefs.plist.fern-partial-Ab-xZ9",
                             "other.plist.fern-partial-Ab3xZ9", "prefs.plistfern-partial-Ab3xZ9"}) {
        folder.write(name, "<?xml");
    }
    // A user's copy of the store, named like the temporaries of earlier versions: nothing in it or
    // about it tells it from one, so it stays.
    const std::string backup = folder.write("prefs.plist.backup", fern_test::readFile(path));
    folder.write("prefs.plist.fern-partial-Qq1Qq1/inside", "a folder is not a temporary");

    testing::internal::CaptureStderr();
    UserDefaults reopened(path);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("prefs.plist"), std::string::npos);
    EXPECT_EQ(reopened.integerForKey("a"), 1);
    EXPECT_EQ(
        namesIn(folder.path()),
        (std::set<std::string>{"prefs.plist", "prefs.plist.backup", "prefs.plist.Ab3xZ9", "prefs.plist.tmp",
                               "prefs.plist.fern-partial-Ab3xZ", "prefs.plist.fern-partial-Ab3xZ90",
                               "prefs.plist.fern-partial-Ab-xZ9", "other.plist.fern-partial-Ab3xZ9",
                               "prefs.plistfern-partial-Ab3xZ9", "prefs.plist.fern-partial-Qq1Qq1"}));
    EXPECT_EQ(fern_test::readFile(backup), fern_test::readFile(path));
}
