/*
 * Checks that the file readers take a regular file, directly or through a link, and refuse
 * whatever else lies at the path. Each odd kind is made in a temporary folder and read in a child
 * process, because a wrong read could block for good; the child's exit code names the first check
 * that failed. The parent then looks at the path again to see that reading changed nothing. The
 * second test covers the outcomes of an ordinary read: whole, too large and missing.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "host/data/AtomicFile.h"
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace {

// Answers the file type bits of what lies at `path`, the link itself for a link; 0 when nothing is there.
mode_t kindAt(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// Binding is what creates the socket's entry in the folder, and closing the descriptor does not
// remove it, so the path still holds a socket when it is read.
bool makeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as the array is refused too: the copy below adds no terminating zero and
    // relies on one left over from the zeroed address.
    if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, path.size());
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

}  // namespace

// Whatever lies at the path in place of a file, reading it returns at once with a failure and a log line,
// and leaves it as it was: a FIFO would wait for a writer, a device never ends.
TEST(AtomicFile, AnythingButARegularFileIsRefusedAtOnceAndLeftAsItIs) {
    fern_test::TemporaryFolder folder;
    struct Case {
        const char* name;
        std::function<bool(const std::string& path)> make;
        int errorNumber;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }, EINVAL},
        {"a link to a FIFO",
         [](const std::string& path) {
             const std::string fifo = path + ".fifo";
             return ::mkfifo(fifo.c_str(), 0600) == 0 && ::symlink(fifo.c_str(), path.c_str()) == 0;
         },
         EINVAL},
        {"a socket", makeSocket, EINVAL},
        {"a link to a device without end",
         [](const std::string& path) { return ::symlink("/dev/zero", path.c_str()) == 0; }, EINVAL},
        {"a folder", [](const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0; }, EISDIR},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file("store" + std::to_string(++number));
        ASSERT_TRUE(c.make(path));
        const mode_t kind = kindAt(path);
        // Codes 1 to 6 are returned in the order of the checks, so a later code means that the
        // earlier checks passed.
        const int result = fern_test::runInChild([&] {
            // A read that waits ends the child; the test goes on.
            ::alarm(10);
            const auto started = std::chrono::steady_clock::now();
            testing::internal::CaptureStderr();
            // Filled beforehand so that the check for code 2 shows a failed read emptying the
            // caller's string.
            std::string contents = "left from before";
            const host::FileRead read = host::readFileWithin(path, 1 << 20, contents);
            // Taken before the captured log is fetched, since that reads a file and may overwrite
            // errno.
            const int error = errno;
            const std::string logged = testing::internal::GetCapturedStderr();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            if (read != host::FileRead::Failed) return 1;
            if (!contents.empty()) return 2;
            if (error != c.errorNumber) return 3;
            if (logged.find(path) == std::string::npos ||
                logged.find("not a regular file") == std::string::npos)
                return 4;
            if (seconds > 2) return 5;
            // This call takes no size limit, so the endless device has to be refused for its kind
            // and not for its length.
            return host::readWholeFile(path, contents) ? 6 : 0;
        });
        EXPECT_EQ(result, 0) << "-1: the read waited; 1: not a failure; 2: contents; 3: errno; 4: no log "
                                "line; 5: slow; 6: the whole read";
        EXPECT_EQ(kindAt(path), kind);
    }
}

TEST(AtomicFile, ARegularFileAndALinkToOneAreReadWhole) {
    fern_test::TemporaryFolder folder;
    const std::string path = folder.write("store", "bytes");
    const std::string link = folder.file("link");
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    for (const std::string& name : {path, link}) {
        std::string contents;
        // The limit is inclusive: the 5 bytes of "bytes" fit a limit of 5, and with a limit of 4
        // the same file is too large.
        EXPECT_EQ(host::readFileWithin(name, 5, contents), host::FileRead::Whole) << name;
        EXPECT_EQ(contents, "bytes") << name;
        EXPECT_EQ(host::readFileWithin(name, 4, contents), host::FileRead::TooLarge) << name;
    }
    std::string contents;
    // Absence has its own answer, so a caller can tell a file not yet written from one that could
    // not be read.
    EXPECT_EQ(host::readFileWithin(folder.file("missing"), 5, contents), host::FileRead::Missing);
}
