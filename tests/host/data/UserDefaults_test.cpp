#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/data/AtomicFile.h"
#include "host/app/LaunchRegistry.h"
#include "host/app/Log.h"
#include "host/data/UserDefaults.h"
#include "support/ChildProcess.h"
#include "support/FileEvents.h"
#include "support/Occurrences.h"
#include "support/TemporaryFolder.h"
#include "support/ThreadsAtOnce.h"

using host::PlistValue;
using host::UserDefaults;

namespace {

// Makes this process subject to file permissions even when it runs as root, by giving up the
// capabilities that let root pass them. False when they could not be given up.
bool obeyFilePermissions() {
    if (::geteuid() != 0) return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct capabilities[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, capabilities) != 0) return false;
    for (unsigned capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        capabilities[capability / 32].effective &= ~(1u << (capability % 32));
    }
    return ::syscall(SYS_capset, &header, capabilities) == 0;
}

// Lets this process map at most growth more bytes than it has mapped now.
bool limitAddressSpaceGrowth(size_t growth) {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return false;
    unsigned long long pages = 0;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    if (!read) return false;
    const rlim_t limit = pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE)) + growth;
    const rlimit bound{limit, limit};
    return ::setrlimit(RLIMIT_AS, &bound) == 0;
}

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

// Each damaged store goes aside under a name of its own, so none is lost to the next one, nor to
// whatever else is in the way.
TEST(UserDefaults, EveryCorruptFileIsLoggedKeptAsideAndTheStoreStartsEmpty) {
    const char* const damaged[] = {"\x01\x02garbage", "<plist><array></array></plist>",
                                   "<plist><dict><key>a"};
    struct Case {
        const char* inTheWay;  // a folder already beside the store, or nothing
        std::vector<std::string> keptAs;
    };
    const Case cases[] = {
        {nullptr, {".unreadable", ".unreadable.2", ".unreadable.3"}},
        {".unreadable", {".unreadable.2", ".unreadable.3", ".unreadable.4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inTheWay ? c.inTheWay : "nothing in the way");
        fern_test::TemporaryFolder folder;
        if (c.inTheWay) folder.write(std::string("prefs.plist") + c.inTheWay + "/inside", "someone's");
        const std::string path = folder.file("prefs.plist");
        for (size_t round = 0; round < std::size(damaged); ++round) {
            SCOPED_TRACE(damaged[round]);
            folder.write("prefs.plist", damaged[round]);
            testing::internal::CaptureStderr();
            UserDefaults defaults(path);
            EXPECT_NE(testing::internal::GetCapturedStderr().find("prefs.plist" + c.keptAs[round]),
                      std::string::npos);
            EXPECT_FALSE(defaults.objectForKey("a"));
            defaults.setInteger("a", 1);
            ASSERT_TRUE(defaults.synchronize());
            EXPECT_EQ(UserDefaults(path).integerForKey("a"), 1);
        }
        // What was left of each damaged store is still there for recovery.
        for (size_t round = 0; round < std::size(damaged); ++round) {
            EXPECT_EQ(fern_test::readFile(path + c.keptAs[round]), damaged[round]);
        }
        if (c.inTheWay) {
            EXPECT_EQ(fern_test::readFile(path + c.inTheWay + "/inside"), "someone's");
        }
    }
}

// A damaged store that cannot go aside stays, whole: the run starts empty and every write fails, logged.
TEST(UserDefaults, ACorruptFileThatCannotBeKeptAsideIsNeverWrittenOver) {
    fern_test::TemporaryFolder folder;
    const std::string path = folder.write("prefs.plist", "<plist><dict><key>a");
    // Every name a kept store may take is taken.
    folder.write("prefs.plist.unreadable", "kept 1");
    for (int number = 2; number <= 1000; ++number) {
        folder.write("prefs.plist.unreadable." + std::to_string(number), "kept " + std::to_string(number));
    }
    testing::internal::CaptureStderr();
    UserDefaults defaults(path);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("nothing is written"), std::string::npos);
    EXPECT_FALSE(defaults.objectForKey("a"));
    defaults.setInteger("a", 1);
    EXPECT_EQ(defaults.integerForKey("a"), 1);
    for (int attempt = 0; attempt < 2; ++attempt) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(defaults.synchronize());
        EXPECT_NE(testing::internal::GetCapturedStderr().find("prefs.plist"), std::string::npos);
    }
    EXPECT_EQ(fern_test::readFile(path), "<plist><dict><key>a");
    EXPECT_EQ(fern_test::readFile(path + ".unreadable"), "kept 1");
    EXPECT_EQ(fern_test::readFile(path + ".unreadable.1000"), "kept 1000");
    EXPECT_EQ(namesIn(folder.path()).size(), 1001u);
}

// A store this process may not read is not damaged: it stays where it is, as it is, and this run
// writes nothing over it.
TEST(UserDefaults, AStoreThatMayNotBeReadIsLeftAsItIs) {
    fern_test::TemporaryFolder folder;
    const std::string path = folder.file("prefs.plist");
    {
        UserDefaults earlier(path);
        earlier.setInteger("a", 7);
        ASSERT_TRUE(earlier.synchronize());
    }
    const std::string stored = fern_test::readFile(path);
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    constexpr int kCannotBeDenied = 77;
    const int result = fern_test::runInChild([&path] {
        // Root passes file permissions by its capabilities: without them, it is denied like anyone.
        if (!obeyFilePermissions()) return kCannotBeDenied;
        const int probe = ::open(path.c_str(), O_RDONLY);
        if (probe >= 0 || errno != EACCES) return kCannotBeDenied;
        testing::internal::CaptureStderr();
        UserDefaults defaults(path);
        const std::string opening = testing::internal::GetCapturedStderr();
        if (opening.find(std::strerror(EACCES)) == std::string::npos) return 1;
        if (defaults.objectForKey("a")) return 2;
        defaults.setInteger("b", 2);
        testing::internal::CaptureStderr();
        const bool written = defaults.synchronize();
        if (testing::internal::GetCapturedStderr().empty()) return 3;
        return written ? 4 : 0;
    });
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    if (result == kCannotBeDenied) GTEST_SKIP() << "this process cannot be denied reading a file";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"prefs.plist"});
    EXPECT_EQ(fern_test::readFile(path), stored);
}

// A FIFO at the store's path is no store: the store opens at once, empty, logs why, writes nothing over
// the FIFO in this run, and leaves it there.
TEST(UserDefaults, AFifoAtTheStoresPathIsLeftAsItIsAndTheStoreOpensAtOnce) {
    fern_test::TemporaryFolder folder;
    const std::string path = folder.file("prefs.plist");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int result = fern_test::runInChild([&path] {
        // An open that waits for a writer ends the child.
        ::alarm(10);
        testing::internal::CaptureStderr();
        UserDefaults defaults(path);
        const std::string opening = testing::internal::GetCapturedStderr();
        if (opening.find("a FIFO, not a regular file") == std::string::npos) return 1;
        defaults.setInteger("a", 1);
        testing::internal::CaptureStderr();
        const bool written = defaults.synchronize();
        testing::internal::GetCapturedStderr();
        return written ? 2 : 0;
    });
    EXPECT_EQ(result, 0) << "-1: the store waited for a writer";
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"prefs.plist"});
}

// A store far larger than any record is damage: it is kept aside like other damage, and never read into
// memory, however large it claims to be.
TEST(UserDefaults, AStoreOverTheBoundIsKeptAsideUnread) {
    constexpr off_t kBound = 64 * 1024 * 1024;
    struct Case {
        const char* name;
        const char* head;  // what the file starts with; the rest up to its size is a hole
        off_t size;
    };
    const Case cases[] = {
        // Readers that stop at the first zero byte take it for a whole record.
        {"a record just over the bound", "<plist><dict><key>a</key><integer>1</integer></dict></plist>",
         kBound + 1},
        {"a hole of a terabyte", "", off_t{1} << 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fern_test::TemporaryFolder folder;
        const std::string path = folder.write("prefs.plist", c.head);
        ASSERT_EQ(::truncate(path.c_str(), c.size), 0);
        const int result = fern_test::runInChild([&path] {
            // Room for the test, not for the store.
            if (!limitAddressSpaceGrowth(256 * 1024 * 1024)) return 10;
            testing::internal::CaptureStderr();
            UserDefaults defaults(path);
            const std::string opening = testing::internal::GetCapturedStderr();
            if (opening.find("prefs.plist.unreadable") == std::string::npos) return 1;
            if (defaults.objectForKey("a")) return 2;
            defaults.setInteger("b", 2);
            return defaults.synchronize() ? 0 : 3;
        });
        EXPECT_EQ(result, 0);
        struct stat kept {};
        ASSERT_EQ(::stat((path + ".unreadable").c_str(), &kept), 0);
        EXPECT_EQ(kept.st_size, c.size);
        UserDefaults reopened(path);
        EXPECT_FALSE(reopened.objectForKey("a"));
        EXPECT_EQ(reopened.integerForKey("b"), 2);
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

// The application's store is made once even when its first uses come from several threads at once, and
// still after its step back to a new process's state has let it go.
TEST(UserDefaults, ThreadsAskingForTheStandardStoreAtOnceShareOneStore) {
    for (int round = 0; round < 20; ++round) {
        host::LaunchRegistry::run(host::LaunchStep::USER_DEFAULTS);
        const std::set<const void*> stores =
            fern_test::answersFromThreadsAtOnce(16, [] { return &UserDefaults::standard(); });
        ASSERT_EQ(stores.size(), 1u) << "round " << round;
    }
}

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

// Keys as a game makes them from a player's name cut to a length, or from other outside text: none is
// well-formed UTF-8 as it stands, and the file holds each with U+FFFD in place of what it cannot hold.
struct BrokenKey {
    const char* what;
    std::string key;
    std::string stored;
};

const BrokenKey kBrokenKeys[] = {
    {"cut inside a 2-byte character", "two \xC3", "two " + kReplacement},
    {"cut inside a 3-byte character", "three \xE2\x82", "three " + kReplacement},
    {"cut inside a 4-byte character", "four \xF0\x9F\x98", "four " + kReplacement},
    {"a lone continuation byte", "a\x80z", "a" + kReplacement + "z"},
    {"an overlong form", "slash \xC0\xAF", "slash " + kReplacement + kReplacement},
    {"a surrogate in UTF-8", "half \xED\xA0\x80", "half " + kReplacement + kReplacement + kReplacement},
    {"a control character",
     "form\x0C"
     "feed",
     "form" + kReplacement + "feed"},
};

// One reading of every kind a key can be asked for in.
struct Reading {
    std::optional<PlistValue> object;
    bool boolean;
    long long integer;
    float real;
    double precise;
    std::optional<std::string> text;
    std::optional<PlistValue::Bytes> bytes;
    std::optional<PlistValue::Dictionary> dictionary;
};

Reading readingOf(const UserDefaults& defaults, const std::string& key) {
    return {defaults.objectForKey(key), defaults.boolForKey(key),      defaults.integerForKey(key),
            defaults.floatForKey(key),  defaults.doubleForKey(key),    defaults.stringForKey(key),
            defaults.dataForKey(key),   defaults.dictionaryForKey(key)};
}

// A float is read back as a double (its number kind is not kept), so the kinds' readings are compared.
void expectSameReading(const Reading& later, const Reading& now) {
    EXPECT_EQ(later.object.has_value(), now.object.has_value());
    EXPECT_EQ(later.boolean, now.boolean);
    EXPECT_EQ(later.integer, now.integer);
    EXPECT_EQ(later.real, now.real);
    EXPECT_EQ(later.precise, now.precise);
    EXPECT_EQ(later.text, now.text);
    EXPECT_EQ(later.bytes, now.bytes);
    EXPECT_EQ(later.dictionary, now.dictionary);
}

}  // namespace

// Whatever a key reads in the run that set it, it reads after the next launch: keys, and the texts and
// dictionary keys inside values, are taken as the file holds them when they are set, read and written.
TEST(UserDefaults, AKeyThatIsNotWellFormedUtf8ReadsTheSameAfterARelaunch) {
    fern_test::TemporaryFolder folder;
    const std::string path = folder.file("prefs.plist");
    const std::pair<const char*, PlistValue> values[] = {
        {"integer", PlistValue(42)},
        {"string", PlistValue("kept")},
        {"broken string", PlistValue("cut \xE6\xA8")},
        {"boolean", PlistValue(true)},
        {"float", PlistValue(2.75f)},
        {"double", PlistValue(0.1)},
        {"data", PlistValue(PlistValue::Bytes{0, 1, 255})},
        {"dictionary", PlistValue(PlistValue::Dictionary{
                           {"inner \xC3", PlistValue(1)},
                           {"list", PlistValue(PlistValue::Array{PlistValue(PlistValue::Dictionary{
                                        {"deep\x01", PlistValue(PlistValue::Date{"2024\xFF"})}})})}})},
    };
    std::vector<std::pair<std::string, Reading>> inTheRun;
    {
        UserDefaults defaults(path);
        for (const BrokenKey& broken : kBrokenKeys) {
            for (const auto& [kind, value] : values) {
                const std::string key = std::string(kind) + " " + broken.key;
                defaults.setObject(key, value);
                inTheRun.emplace_back(key, readingOf(defaults, key));
            }
        }
        ASSERT_TRUE(defaults.synchronize());
    }
    UserDefaults relaunched(path);
    for (const auto& [key, reading] : inTheRun) {
        SCOPED_TRACE(host::printable(key));
        ASSERT_TRUE(reading.object);
        expectSameReading(readingOf(relaunched, key), reading);
    }
    // What reads is the value as the file holds it.
    const std::string key = std::string("dictionary ") + kBrokenKeys[0].key;
    EXPECT_EQ(
        relaunched.dictionaryForKey(key),
        (PlistValue::Dictionary{
            {"inner " + kReplacement, PlistValue(1)},
            {"list", PlistValue(PlistValue::Array{PlistValue(PlistValue::Dictionary{
                         {"deep" + kReplacement, PlistValue(PlistValue::Date{"2024" + kReplacement})}})})}}));
    EXPECT_EQ(relaunched.stringForKey(std::string("broken string ") + kBrokenKeys[1].stored),
              "cut " + kReplacement);
    for (const BrokenKey& broken : kBrokenKeys) {
        SCOPED_TRACE(broken.what);
        EXPECT_EQ(relaunched.integerForKey("integer " + broken.stored), 42);
    }
}

// Two keys that differ only in what the file cannot hold are one key. Setting it under another key than
// it was set under before in this run replaces a value the game may count on as its own: that is logged,
// naming the key as stored. Reads, and sets under the same key again, are not. (A key not kept as it is
// given is logged besides, the first time it is set in a run.)
TEST(UserDefaults, KeysStoredAsOneAreLoggedWhenOneReplacesTheOthersValue) {
    fern_test::TemporaryFolder folder;
    const std::string path = folder.file("prefs.plist");
    const std::string first = "name \xC3";
    const std::string second = "name \xE2\x82";
    const std::string stored = "name " + kReplacement;
    const std::string replaced = "alike as \"" + stored + "\"";
    const std::string storedAs = "stored as \"" + stored + "\"";
    {
        UserDefaults defaults(path);
        testing::internal::CaptureStderr();
        defaults.setInteger(first, 1);
        defaults.setInteger(first, 2);
        EXPECT_EQ(defaults.integerForKey(second), 2);
        EXPECT_EQ(defaults.integerForKey(stored), 2);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(fern_test::occurrences(log, replaced), 0u) << log;
        EXPECT_EQ(fern_test::occurrences(log, storedAs), 1u) << log;

        testing::internal::CaptureStderr();
        defaults.setInteger(second, 31337);
        log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(fern_test::occurrences(log, replaced), 1u) << log;
        EXPECT_EQ(log.find("31337"), std::string::npos) << "a value is never logged";
        for (const std::string& key : {first, second, stored}) EXPECT_EQ(defaults.integerForKey(key), 31337);

        // The key as the file holds it is one of them too.
        testing::internal::CaptureStderr();
        defaults.setInteger(stored, 4);
        log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(fern_test::occurrences(log, replaced), 1u) << log;
        EXPECT_EQ(fern_test::occurrences(log, storedAs), 0u) << "it is kept as it is given";

        // So are the keys of a dictionary value: the last in the dictionary's order is kept.
        testing::internal::CaptureStderr();
        defaults.setObject("record",
                           PlistValue(PlistValue::Dictionary{
                               {"a \xC3", PlistValue(1)}, {"a \xC4", PlistValue(2)}, {"b", PlistValue(3)}}));
        log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(fern_test::occurrences(log, "\"record\""), 1u) << log;
        EXPECT_EQ(fern_test::occurrences(log, "\"a " + kReplacement + "\""), 1u) << log;
        ASSERT_TRUE(defaults.synchronize());
    }
    const PlistValue::Dictionary record{{"a " + kReplacement, PlistValue(2)}, {"b", PlistValue(3)}};
    {
        UserDefaults relaunched(path);
        testing::internal::CaptureStderr();
        for (const std::string& key : {first, second, stored}) EXPECT_EQ(relaunched.integerForKey(key), 4);
        EXPECT_EQ(relaunched.dictionaryForKey("record"), record);
        // The first key given in a run replaces only what an earlier launch stored.
        relaunched.setInteger(second, 5);
        EXPECT_EQ(fern_test::occurrences(testing::internal::GetCapturedStderr(), replaced), 0u);
        // Removing under another key removes that value as well.
        testing::internal::CaptureStderr();
        relaunched.removeObject(first);
        EXPECT_EQ(fern_test::occurrences(testing::internal::GetCapturedStderr(), replaced), 1u);
        EXPECT_FALSE(relaunched.objectForKey(second));
        // A key set well-formed first is replaced as well.
        relaunched.setInteger(stored, 6);
        testing::internal::CaptureStderr();
        relaunched.setInteger(first, 7);
        EXPECT_EQ(fern_test::occurrences(testing::internal::GetCapturedStderr(), replaced), 1u);
        ASSERT_TRUE(relaunched.synchronize());
    }
    UserDefaults again(path);
    for (const std::string& key : {first, second, stored}) EXPECT_EQ(again.integerForKey(key), 7);
}

// A key that is not kept as it is given (not well-formed UTF-8, or holding what the file cannot) is logged
// when it is set, with the form it is kept in, once a run for each such key: whichever launch sets it, the
// game learns that another key of that form, set in another launch, replaces its value. Reads and keys kept
// as given log nothing, and no value is logged.
TEST(UserDefaults, AKeyNotKeptAsGivenIsLoggedWithItsStoredFormWhenFirstSetInARun) {
    fern_test::TemporaryFolder folder;
    const std::string path = folder.file("prefs.plist");
    struct Key {
        std::string given;
        std::string stored;
    };
    const Key keys[] = {
        {"best \xC3", "best " + kReplacement},
        {"best \xFF", "best " + kReplacement},
        {"level\x01", "level" + kReplacement},
    };
    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        UserDefaults defaults(path);
        for (const Key& key : keys) {
            SCOPED_TRACE(host::printable(key.given));
            const long long value = 31337 + launch;
            testing::internal::CaptureStderr();
            defaults.setInteger(key.given, value);
            defaults.setInteger(key.given, value);
            EXPECT_EQ(defaults.integerForKey(key.given), value);
            defaults.setInteger("kept as given", value);
            const std::string log = testing::internal::GetCapturedStderr();
            EXPECT_EQ(fern_test::occurrences(log, "\"" + host::printable(key.given) + "\""), 1u) << log;
            EXPECT_EQ(fern_test::occurrences(log, "stored as \"" + key.stored + "\""), 1u) << log;
            EXPECT_EQ(log.find("kept as given"), std::string::npos) << log;
            EXPECT_EQ(log.find(std::to_string(value)), std::string::npos) << "a value is never logged";
        }
        ASSERT_TRUE(defaults.synchronize());
    }
}

// A store written before keys were taken in their written form holds them written so, keys alike in it
// side by side: it reads as it read then, the later of them kept, and now under the keys as given too.
TEST(UserDefaults, AStoreWrittenBeforeReadsAsBefore) {
    fern_test::TemporaryFolder folder;
    const std::string path = folder.write(
        "prefs.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n"
        "    <key>best</key>\n    <integer>12</integer>\n"
        "    <key>name \xEF\xBF\xBD</key>\n    <integer>1</integer>\n"
        "    <key>name \xEF\xBF\xBD</key>\n    <integer>2</integer>\n"
        "</dict>\n</plist>\n");
    UserDefaults defaults(path);
    EXPECT_EQ(defaults.integerForKey("best"), 12);
    EXPECT_EQ(defaults.integerForKey("name " + kReplacement), 2);
    EXPECT_EQ(defaults.integerForKey("name \xC3"), 2);
}
