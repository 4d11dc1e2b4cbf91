#include "host/data/AtomicFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/app/Log.h"

namespace host {
namespace {

bool writeAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Marks the temporaries of writeFileAtomically, so that cleaning up never takes a file someone else
// named alike ("prefs.plist.backup").
constexpr char kTemporaryMark[] = ".fern-partial-";
constexpr size_t kTemporaryMarkLength = sizeof kTemporaryMark - 1;

// The name mkostemp makes from "<name>.fern-partial-XXXXXX".
bool isTemporaryName(const char* entry, const std::string& name) {
    if (std::strncmp(entry, name.c_str(), name.size()) != 0) return false;
    if (std::strncmp(entry + name.size(), kTemporaryMark, kTemporaryMarkLength) != 0) return false;
    const char* suffix = entry + name.size() + kTemporaryMarkLength;
    if (std::strlen(suffix) != 6) return false;
    for (const char* c = suffix; *c; ++c) {
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9'))) return false;
    }
    return true;
}

// What lies at a path that is no regular file, for the log.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "an unknown kind of file";
}

FileRead refuse(const std::string& path, mode_t mode) {
    log("%s is %s, not a regular file: it is not read, and left as it is", path.c_str(), kindOf(mode));
    errno = S_ISDIR(mode) ? EISDIR : EINVAL;
    return FileRead::Failed;
}

// The rename is only durable once the directory entry itself reaches the disk.
void syncDirectoryOf(const std::string& path) {
    int fd = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool writeFileAtomically(const std::string& path, const void* bytes, size_t size) {
    std::string temporary = path + kTemporaryMark + "XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        log("cannot create a temporary file for %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    bool written = writeAll(fd, static_cast<const char*>(bytes), size) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        savedErrno = errno;
    }
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        if (written) savedErrno = errno;
        log("cannot write %s: %s", path.c_str(), std::strerror(savedErrno));
        ::unlink(temporary.c_str());
        return false;
    }
    syncDirectoryOf(path);
    return true;
}

int removeStaleTemporaries(const std::string& path) {
    const std::string directory = directoryOf(path);
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* folder = ::opendir(directory.c_str());
    if (!folder) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(folder)) {
        if (!isTemporaryName(entry->d_name, name)) continue;
        const std::string temporary = directory + "/" + entry->d_name;
        struct stat info {};
        if (::lstat(temporary.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::unlink(temporary.c_str()) == 0) {
            ++removed;
        } else {
            log("cannot remove the stale temporary %s: %s", temporary.c_str(), std::strerror(errno));
        }
    }
    ::closedir(folder);
    if (removed > 0) log("removed %d unfinished write(s) of %s", removed, path.c_str());
    return removed;
}

bool readWholeFile(const std::string& path, std::string& contents) {
    return readFileWithin(path, SIZE_MAX, contents) == FileRead::Whole;
}

FileRead readFileWithin(const std::string& path, size_t maxSize, std::string& contents) {
    contents.clear();
    // Only a regular file is read. Opening a FIFO waits for a writer, a device never ends and a terminal
    // could become the process's own: what is no regular file is refused, before the open when the path
    // shows it and after it when it changed meanwhile, and the open neither blocks nor adopts a terminal.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return refuse(path, info.st_mode);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? FileRead::Missing : FileRead::Failed;
    FileRead result = FileRead::Whole;
    if (::fstat(fd, &info) != 0) {
        result = FileRead::Failed;
    } else if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse(path, info.st_mode);
    } else if (static_cast<unsigned long long>(info.st_size) > maxSize) {
        result = FileRead::TooLarge;
    }
    char buffer[65536];
    while (result == FileRead::Whole) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno != EINTR) result = FileRead::Failed;
            continue;
        }
        // A file may grow while it is read, or say nothing of its size (as those of /proc do).
        if (static_cast<size_t>(got) > maxSize - contents.size()) {
            result = FileRead::TooLarge;
        } else {
            contents.append(buffer, static_cast<size_t>(got));
        }
    }
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    if (result != FileRead::Whole) std::string().swap(contents);
    return result;
}

}  // namespace host
