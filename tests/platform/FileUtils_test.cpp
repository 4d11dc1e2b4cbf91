/*
 * Runs the file utility singleton against real files in a temporary folder and checks path lookup
 * with its cache, whole-file reads, writes, directory work and zip extraction. The fixture points
 * the resource path and the data directory into that folder, fetches the instance, and destroys it
 * after the test, so each test works on its own instance. Bare names are mostly looked up below
 * res, where the fixture's helper puts its files. Helpers further down build a zip archive and
 * falsify its headers, and the zip tests then read both entries back. Several failure tests check
 * the text logged to stdout as well as the return value.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "host/data/Bundle.h"
#include "platform/FileUtils.h"
#include "support/TemporaryFolder.h"

using fern::FileUtils;

namespace {

class FileUtilsTest : public testing::Test {
protected:
    void SetUp() override {
        // Both locations are set before the instance is fetched, so whatever it reads from them at
        // start-up already points into the temporary folder.
        host::Bundle::main().setResourcePath(folder.file("res"));
        ::setenv("FERN_DATA_DIR", folder.file("data").c_str(), 1);
        fileUtils = FileUtils::getInstance();
    }
    void TearDown() override { FileUtils::destroyInstance(); }

    // Returns the path of the written file, which tests compare directly with lookup results. The
    // one-byte default keeps a file from being empty when only its existence matters.
    std::string resource(const std::string& relative, const std::string& bytes = "x") {
        return folder.write("res/" + relative, bytes);
    }

    // gtest builds a new fixture object for each test, so no files are left over from the test
    // before. The folder object is still alive while TearDown runs.
    fern_test::TemporaryFolder folder;
    // Borrowed from the singleton and not to be used after TearDown, which destroys the instance.
    FileUtils* fileUtils = nullptr;
};

using Paths = std::vector<std::string>;

}  // namespace

// Entries gain a trailing slash where they lack one, and an empty entry, the root itself, closes
// the list unless it is already there. So {"hd", "/abs/dir"} reads back as {"hd/", "/abs/dir/",
// ""}, while {"a", ""} gets no second empty entry.
TEST_F(FileUtilsTest, SearchListsAreNormalised) {
    EXPECT_EQ(fileUtils->getSearchPaths(), Paths{""});
    fileUtils->setSearchPaths({"hd", "/abs/dir"});
    EXPECT_EQ(fileUtils->getSearchPaths(), (Paths{"hd/", "/abs/dir/", ""}));
    // Clearing the list still leaves the root entry, so bare names can still be found.
    fileUtils->setSearchPaths({});
    EXPECT_EQ(fileUtils->getSearchPaths(), Paths{""});
    fileUtils->setSearchResolutionsOrder({"a", ""});
    EXPECT_EQ(fileUtils->getSearchResolutionsOrder(), (Paths{"a/", ""}));
    fileUtils->setSearchResolutionsOrder({"b/"});
    // The flag true puts the new entry in front: "c/" is tried before "b/".
    fileUtils->addSearchResolutionsOrder("c", true);
    EXPECT_EQ(fileUtils->getSearchResolutionsOrder(), (Paths{"c/", "b/", ""}));
}

TEST_F(FileUtilsTest, ResolutionIsCachedUntilTheCacheIsEmptied) {
    // Three copies of one name, so that the returned path tells which entry won: the search path,
    // the root or the resolution folder.
    std::string hdCopy = resource("hd/a.png");
    std::string rootCopy = resource("a.png");
    std::string lowCopy = resource("low/a.png");
    fileUtils->setSearchPaths({"hd"});
    EXPECT_EQ(fileUtils->fullPathForFilename("a.png"), hdCopy);

    // Deleting the file does not touch the cache, so the lookup goes on returning a path that no
    // longer exists. Only the purge makes the search run again and fall through to the root copy.
    std::remove(hdCopy.c_str());
    EXPECT_EQ(fileUtils->fullPathForFilename("a.png"), hdCopy);
    fileUtils->purgeCachedEntries();
    EXPECT_EQ(fileUtils->fullPathForFilename("a.png"), rootCopy);

    // Adding a resolution folder leaves the cached answer in force; the new folder counts only
    // after the purge.
    fileUtils->addSearchResolutionsOrder("low", true);
    EXPECT_EQ(fileUtils->fullPathForFilename("a.png"), rootCopy);
    fileUtils->purgeCachedEntries();
    EXPECT_EQ(fileUtils->fullPathForFilename("a.png"), lowCopy);

    // No purge follows here: replacing the whole list, unlike adding to it, must take effect on
    // the next lookup.
    fileUtils->setSearchResolutionsOrder({});
    EXPECT_EQ(fileUtils->fullPathForFilename("a.png"), rootCopy);
}

TEST_F(FileUtilsTest, SubfoldersAndMissingNames) {
    // With no copy under hd the search falls through to the root. The hd copy made afterwards
    // wins, but only once the first answer has been purged.
    std::string font = resource("fonts/b.fnt");
    fileUtils->setSearchPaths({"hd"});
    EXPECT_EQ(fileUtils->fullPathForFilename("fonts/b.fnt"), font);
    std::string hdFont = resource("hd/fonts/b.fnt");
    fileUtils->purgeCachedEntries();
    EXPECT_EQ(fileUtils->fullPathForFilename("fonts/b.fnt"), hdFont);

    EXPECT_EQ(fileUtils->fullPathForFilename("late.png"), "");
    std::string late = resource("late.png");
    EXPECT_EQ(fileUtils->fullPathForFilename("late.png"), late);  // a miss is not cached
    EXPECT_TRUE(fileUtils->isFileExist("late.png"));
    EXPECT_FALSE(fileUtils->isFileExist("nothing.png"));
    // An absolute path comes back unchanged even though nothing exists there, so a non-empty
    // result does not prove that a file exists.
    EXPECT_EQ(fileUtils->fullPathForFilename("/no/such/file"), "/no/such/file");
    EXPECT_EQ(fileUtils->fullPathForFilename(""), "");
}

TEST_F(FileUtilsTest, LookupDictionaryRenamesRequestsOnlyForVersionOne) {
    std::string actual = resource("new.png");
    // Both names exist on disk, so getting old.png back means that no renaming took place, not
    // that its target was missing.
    resource("old.png");
    // The version is passed with its own tag, so the same dictionary can carry an integer or a
    // real.
    auto lookupFile = [](const std::string& version) {
        return "<plist><dict><key>metadata</key><dict><key>version</key>" + version +
               "</dict><key>filenames</key><dict><key>old.png</key><string>new.png</string></dict>"
               "</dict></plist>";
    };
    resource("lookup2.plist", lookupFile("<integer>2</integer>"));
    // Here metadata is a number instead of a dictionary, so there is no version to read from it.
    resource("broken.plist", "<plist><dict><key>metadata</key><integer>1</integer></dict></plist>");
    // Versions far outside the int range are not 1, however a conversion might wrap them.
    resource("huge.plist", lookupFile("<real>1e10</real>"));
    // 4294967297 is 2^32 + 1: a conversion that kept only the low 32 bits would turn it into 1 and
    // accept the file.
    resource("wraps.plist", lookupFile("<real>4294967297</real>"));
    resource("lookup1.plist", lookupFile("<integer>1</integer>"));

    // The ignored files are loaded before the valid one, because its mapping would hide whether
    // one of them had been applied.
    for (const char* ignored : {"lookup2.plist", "broken.plist", "huge.plist", "wraps.plist"}) {
        fileUtils->loadFilenameLookupDictionaryFromFile(ignored);
    }
    EXPECT_EQ(fileUtils->fullPathForFilename("old.png"), folder.file("res/old.png"));
    fileUtils->loadFilenameLookupDictionaryFromFile("lookup1.plist");
    // The same name was resolved a moment ago to the old file, yet the new mapping must win
    // without a purge.
    EXPECT_EQ(fileUtils->fullPathForFilename("old.png"), actual);
    // The folder part of the second argument is put before the renamed first argument, so old.png
    // beside fonts/x.fnt becomes fonts/new.png. No such file exists in this test: the result is
    // composed, not searched for. A second argument without a folder adds nothing.
    EXPECT_EQ(fileUtils->fullPathFromRelativeFile("old.png", "fonts/x.fnt"), "fonts/new.png");
    EXPECT_EQ(fileUtils->fullPathFromRelativeFile("a.png", "x.fnt"), "a.png");
}

TEST_F(FileUtilsTest, WholeFileReads) {
    // The explicit length keeps the null byte and what follows it. The string read stops at that
    // null and gives three characters, while the data read returns all seven bytes.
    resource("text.txt", std::string("abc\0def", 7));
    EXPECT_EQ(fileUtils->getStringFromFile("text.txt"), "abc");
    fern::Data data = fileUtils->getDataFromFile("text.txt");
    ASSERT_EQ(data.getSize(), 7);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.getBytes()), 7), std::string("abc\0def", 7));
    // An empty file and a missing one give the same null Data, so callers cannot tell them apart
    // by the result.
    resource("empty.txt", "");
    EXPECT_TRUE(fileUtils->getDataFromFile("empty.txt").isNull());
    EXPECT_TRUE(fileUtils->getDataFromFile("missing.txt").isNull());
    EXPECT_EQ(fileUtils->getStringFromFile(""), "");

    // Starts at a value no read reports, so that the later checks prove the call wrote the size.
    // The buffer belongs to the caller and is released with free.
    ssize_t size = -1;
    unsigned char* bytes = fileUtils->getFileData("text.txt", "rb", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 7);
    std::free(bytes);
    EXPECT_EQ(fileUtils->getFileData("missing.txt", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);

    EXPECT_EQ(fileUtils->getFileSize("text.txt"), 7);
    // The two failures differ: a relative name that resolves to nothing gives 0, an absolute path
    // that does not exist gives -1.
    EXPECT_EQ(fileUtils->getFileSize("missing.txt"), 0);
    EXPECT_EQ(fileUtils->getFileSize(folder.file("missing.txt")), -1);
    // The extension keeps its dot and is put into lower case; a name without a dot has none.
    EXPECT_EQ(fileUtils->getFileExtension("Dir.old/IMG.PNG"), ".png");
    EXPECT_EQ(fileUtils->getFileExtension("Makefile"), "");
}

TEST_F(FileUtilsTest, OnlyRegularFilesAreReadWhole) {
    // A folder reports a size of LONG_MAX; a pipe has no size at all.
    resource("fonts/page.png");
    const std::string pipe = folder.file("res/pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Held open for writing so that nothing can block on it.
    const int pipeWriter = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(pipeWriter, 0);

    // What is passed in, and the path the log must show. They differ when a relative name is
    // resolved first: "fonts" is logged as its full path below res.
    struct Case {
        std::string name;
        std::string logged;
    };
    const Case cases[] = {
        {"fonts", folder.file("res/fonts")},
        {".", folder.file("res/.")},
        {folder.file("res/fonts/"), folder.file("res/fonts/")},
        {"pipe", pipe},
    };
    for (const Case& c : cases) {
        // One capture spans all three reads, and a single matching message in it satisfies the
        // check at the end.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(fileUtils->getDataFromFile(c.name).isNull()) << c.name;
        EXPECT_EQ(fileUtils->getStringFromFile(c.name), "") << c.name;
        ssize_t size = -1;
        EXPECT_EQ(fileUtils->getFileData(c.name, "rb", &size), nullptr) << c.name;
        EXPECT_EQ(size, 0) << c.name;
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find("\"" + c.logged + "\" is not a regular file"), std::string::npos) << output;
    }
    ::close(pipeWriter);
}

// Opening a pipe that nobody writes to waits for a writer: a whole-file read must refuse it before the
// open. Each read runs on a thread of its own so that a blocked open fails the test instead of hanging it.
TEST_F(FileUtilsTest, APipeWithoutAWriterIsRefusedWithoutOpeningIt) {
    // Written only so that the res folder exists: mkfifo does not create parent folders.
    resource("placeholder");
    const std::string pipe = folder.file("res/lonely");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Pairs a reader's name with a call that returns true if the read gave its empty result.
    struct Read {
        const char* name;
        std::function<bool()> refused;
    };
    const Read reads[] = {
        {"getDataFromFile", [&] { return fileUtils->getDataFromFile("lonely").isNull(); }},
        {"getStringFromFile", [&] { return fileUtils->getStringFromFile("lonely").empty(); }},
        {"getFileData",
         [&] {
             ssize_t size = -1;
             unsigned char* bytes = fileUtils->getFileData("lonely", "rb", &size);
             // free accepts null, so this holds for a refused read as well as for one that
             // returned a buffer.
             std::free(bytes);
             return bytes == nullptr && size == 0;
         }},
    };
    for (const Read& read : reads) {
        testing::internal::CaptureStdout();
        // The async policy forces a thread. A deferred task would never become ready in the timed
        // wait and would run the open on the test's own thread in get.
        std::future<bool> refused = std::async(std::launch::async, read.refused);
        const bool blocked = refused.wait_for(std::chrono::seconds(2)) != std::future_status::ready;
        if (blocked) {
            // A writer lets the blocked open return.
            const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            refused.wait();
            // The writer is closed only after the read has ended. The descriptor may be negative,
            // since a non-blocking open for writing fails when nobody has the pipe open for
            // reading.
            if (writer >= 0) ::close(writer);
        }
        const bool wasRefused = refused.get();
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(blocked) << read.name << " blocked in the open of a pipe without a writer";
        EXPECT_TRUE(wasRefused) << read.name;
        EXPECT_NE(output.find("\"" + pipe + "\" is not a regular file"), std::string::npos) << output;
    }
}

TEST_F(FileUtilsTest, WritesReportFailuresAndShortWrites) {
    std::string path = folder.file("out.txt");
    EXPECT_TRUE(fileUtils->writeStringToFile("hello", path));
    EXPECT_EQ(fern_test::readFile(path), "hello");
    // Writing does not create the missing parent folder.
    EXPECT_FALSE(fileUtils->writeStringToFile("hello", folder.file("missing/out.txt")));
    // /dev/full can be opened, but writes to it fail for lack of space, so this reaches a failure
    // that comes after a successful open.
    EXPECT_FALSE(fileUtils->writeStringToFile(std::string(1 << 16, 'x'), "/dev/full"));

    // The default lies below the data directory set in SetUp, with Documents/ added. A path set by
    // hand is returned as given, though /elsewhere/ was never made.
    EXPECT_EQ(fileUtils->getWritablePath(), folder.file("data/Documents/"));
    fileUtils->setWritablePath("/elsewhere/");
    EXPECT_EQ(fileUtils->getWritablePath(), "/elsewhere/");
}

TEST_F(FileUtilsTest, DirectoriesAreCreatedAndRemovedWithoutAShell) {
    std::string nested = folder.file("made/a/b");
    EXPECT_TRUE(fileUtils->createDirectory(nested));
    EXPECT_TRUE(fileUtils->isDirectoryExist(nested));
    // Making a folder that already exists counts as success, and a trailing slash makes no
    // difference.
    EXPECT_TRUE(fileUtils->createDirectory(nested + "/"));
    EXPECT_TRUE(fileUtils->createDirectory("x"));  // no separator: nothing to make

    // A name a shell would run, holding a file and a link to a file outside that must survive.
    std::string hostile = folder.file("q\"'; touch pwned; $(touch pwned2) `touch pwned3`/");
    ASSERT_TRUE(fileUtils->createDirectory(hostile + "inner"));
    folder.write("outside.txt", "keep");
    // A shell would create the pwned files in the working directory, so the process moves to an
    // empty folder where they would be noticed.
    fern_test::TemporaryFolder cwd;
    ASSERT_EQ(::chdir(cwd.path().c_str()), 0);
    std::string inside = hostile + "inner/file.txt";
    ASSERT_TRUE(fileUtils->writeStringToFile("x", inside));
    ASSERT_EQ(::symlink(folder.file("outside.txt").c_str(), (hostile + "link").c_str()), 0);

    // Without its final slash the name is refused, and the file inside proves that nothing was
    // deleted before the refusal.
    EXPECT_FALSE(fileUtils->removeDirectory(hostile.substr(0, hostile.size() - 1)));
    EXPECT_TRUE(fern_test::exists(inside));
    // The walk has to delete the link itself and not follow it, or outside.txt would lose its
    // content.
    EXPECT_TRUE(fileUtils->removeDirectory(hostile));
    EXPECT_FALSE(fern_test::exists(hostile));
    EXPECT_EQ(fern_test::readFile(folder.file("outside.txt")), "keep");
    for (const char* name : {"pwned", "pwned2", "pwned3"}) {
        EXPECT_FALSE(fern_test::exists(cwd.file(name)));
        EXPECT_FALSE(fern_test::exists(folder.file(name)));
    }
    EXPECT_FALSE(fileUtils->removeDirectory(folder.file("never/")));
}

TEST_F(FileUtilsTest, AnEntryThatCannotBeRemovedEndsTheWalkWithALogLine) {
    // Process-information entries refuse removal even to the superuser.
    if (!fern_test::exists("/proc/self/fdinfo")) GTEST_SKIP() << "no /proc";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(fileUtils->removeDirectory("/proc/self/fdinfo/"));
    // Only the start of the message is matched, because the entries are named after the
    // descriptors this process happens to have open.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Fail to remove: /proc/self/fdinfo/"),
              std::string::npos);
}

TEST_F(FileUtilsTest, RelativeDirectoriesAreFoundFromTheWorkingDirectory) {
    // assets lies beside res, not in it, so levels can be found only if relative search entries
    // are tried from the working directory.
    ASSERT_EQ(::chdir(folder.path().c_str()), 0);
    folder.write("assets/levels/one", "");
    fileUtils->setSearchPaths({"assets"});
    EXPECT_TRUE(fileUtils->isDirectoryExist("levels"));
    EXPECT_FALSE(fileUtils->isDirectoryExist("music"));

    // The cached answer stands until the cache is emptied, even with a copy elsewhere on the search.
    ASSERT_EQ(std::remove(folder.file("assets/levels/one").c_str()), 0);
    // remove deletes a directory only when it is empty, so the file inside had to go first.
    ASSERT_EQ(std::remove(folder.file("assets/levels").c_str()), 0);
    folder.write("levels/two", "");
    EXPECT_FALSE(fileUtils->isDirectoryExist("levels"));
    fileUtils->purgeCachedEntries();
    EXPECT_TRUE(fileUtils->isDirectoryExist("levels"));

    std::string from = folder.write("old.txt", "x");
    // This form joins the folder and each name as they stand, hence the added slash; the form with
    // two arguments takes complete paths.
    EXPECT_TRUE(fileUtils->renameFile(folder.path() + "/", "old.txt", "new.txt"));
    EXPECT_TRUE(fern_test::exists(folder.file("new.txt")));
    // The source was renamed just above and no longer exists, so this must fail.
    EXPECT_FALSE(fileUtils->renameFile(from, folder.file("other.txt")));
    EXPECT_TRUE(fileUtils->removeFile(folder.file("new.txt")));
    EXPECT_FALSE(fileUtils->removeFile(folder.file("new.txt")));
}

namespace {

// Entries are written one at a time: each must be closed before the next is opened. Method 0
// stores the bytes unchanged. A failed ASSERT leaves only this helper, and the caller carries on.
void addZipEntry(zipFile zip, const char* name, const std::string& bytes, int method) {
    ASSERT_EQ(zipOpenNewFileInZip(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, method,
                                  method ? Z_DEFAULT_COMPRESSION : 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. The file is read
// back only after zipClose, which writes the central directory.
std::string makeZip(const std::string& path, const std::string& deflated, const std::string& stored) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    addZipEntry(zip, "a.txt", deflated, Z_DEFLATED);
    addZipEntry(zip, "dir/b.bin", stored, 0);
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    return fern_test::readFile(path);
}

// Sets the uncompressed size recorded for every entry, in both the local and the central headers.
void patchUncompressedSizes(std::string& archive, uint32_t size) {
    // Overwrites four bytes, lowest first, at a fixed distance from each signature found: 100
    // becomes 64 00 00 00 in hex. The archive keeps its length, so other offsets stay valid. Entry
    // contents must not contain a signature, or they would be patched too.
    auto patch = [&](const char* signature, size_t offset) {
        for (size_t at = archive.find(signature, 0, 4); at != std::string::npos;
             at = archive.find(signature, at + 4, 4)) {
            for (int i = 0; i < 4; ++i)
                archive[at + offset + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        }
    };
    // Distances from the signature to the uncompressed size; the central header has one more
    // two-byte field ahead of it.
    patch("PK\x03\x04", 22);
    patch("PK\x01\x02", 24);
}

}  // namespace

TEST_F(FileUtilsTest, ZipEntriesAreReadAndDamageIsReported) {
    // The repeated letter gives a long text from a short stream, and the different ending exposes
    // a read that stops before byte 5003.
    std::string text(5000, 'z');
    text += "end";
    std::string path = folder.file("pack.zip");
    std::string archive = makeZip(path, text, std::string("\0\1\2", 3));
    ssize_t size = -1;

    unsigned char* bytes = fileUtils->getFileDataFromZip(path, "a.txt", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(size)), text);
    std::free(bytes);
    bytes = fileUtils->getFileDataFromZip(path, "dir/b.bin", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(size)),
              std::string("\0\1\2", 3));
    std::free(bytes);

    // Entry names are matched with regard to case. The size still holds 3 from the last read, so
    // the zero below shows that a failure resets it.
    EXPECT_EQ(fileUtils->getFileDataFromZip(path, "A.TXT", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(fileUtils->getFileDataFromZip("", "a.txt", &size), nullptr);

    struct Damaged {
        const char* name;
        std::string bytes;
    };
    std::string flipped = archive;
    // The first match is the name in the local header, which comes before the central directory.
    // Adding 5 skips the name itself, and 10 more goes into the data.
    flipped[archive.find("a.txt") + 5 + 10] ^= 0x5A;  // inside the deflated stream
    std::string badStored = archive;
    // The name is 9 characters long, so this hits the first stored byte and turns 0 into 1.
    badStored[archive.find("dir/b.bin") + 9] ^= 0x01;  // the stored bytes no longer match their CRC
    const Damaged damaged[] = {
        {"garbage.zip", "this is not an archive"},
        {"truncated.zip", archive.substr(0, archive.size() / 2)},
        {"flipped.zip", flipped},
        {"badstored.zip", badStored},
    };
    for (const Damaged& d : damaged) {
        SCOPED_TRACE(d.name);
        std::string damagedPath = folder.write(d.name, d.bytes);
        testing::internal::CaptureStdout();
        unsigned char* a = fileUtils->getFileDataFromZip(damagedPath, "a.txt", &size);
        unsigned char* b = fileUtils->getFileDataFromZip(damagedPath, "dir/b.bin", &size);
        std::string logged = testing::internal::GetCapturedStdout();
        // Some cases damage just one entry, so the other may still be read; at least one of the
        // two must fail.
        EXPECT_TRUE(a == nullptr || b == nullptr);
        std::free(a);
        std::free(b);
        EXPECT_NE(logged.find(damagedPath), std::string::npos);
    }
}

TEST_F(FileUtilsTest, ZipEntryWhoseHeaderMisstatesItsSizeIsDamaged) {
    // The true sizes are 12 and 3 bytes. A claim of 100 is too large for both, while a claim of 5
    // is too small for a.txt but too large for dir/b.bin.
    const std::string archive = makeZip(folder.file("honest.zip"), "twelve bytes", "abc");
    struct Case {
        const char* name;
        uint32_t claimedSize;
        const char* logged;
    } cases[] = {
        {"overstated.zip", 100, "damaged entry"},
        {"understated.zip", 5, "damaged entry"},
        // Far more than the few stored bytes could ever inflate to: refused before any allocation.
        {"four-gigabytes.zip", 0xFFFFFFFFu, "claims 4294967295 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case patches a new copy, so the claimed sizes do not build on one another.
        std::string damaged = archive;
        patchUncompressedSizes(damaged, c.claimedSize);
        const std::string path = folder.write(c.name, damaged);
        for (const char* entry : {"a.txt", "dir/b.bin"}) {
            SCOPED_TRACE(entry);
            ssize_t size = -1;
            testing::internal::CaptureStdout();
            unsigned char* bytes = fileUtils->getFileDataFromZip(path, entry, &size);
            const std::string logged = testing::internal::GetCapturedStdout();
            EXPECT_EQ(bytes, nullptr);
            std::free(bytes);
            EXPECT_EQ(size, 0);
            EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        }
    }
}
