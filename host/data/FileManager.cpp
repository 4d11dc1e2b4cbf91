/*
 * Wraps std::filesystem calls in their error_code forms, so that failures come back as false with
 * an Error instead of as exceptions. The operations that change the disk end in report(), which
 * turns the code and a description into that Error. The manager holds no state, and reading goes
 * through readWholeFile.
 */
#include "host/data/FileManager.h"

#include <filesystem>
#include <system_error>

#include "host/data/AtomicFile.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// A zero code is success and leaves `error` untouched; callers may pass null when they don't need
// the reason.
bool report(const std::error_code& code, const std::string& what, Error* error) {
    if (!code) return true;
    if (error) *error = Error::cocoa(code.value(), what + ": " + code.message());
    return false;
}

}  // namespace

FileManager& FileManager::defaultManager() {
    static FileManager manager;
    return manager;
}

bool FileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) const {
    std::error_code code;
    const fs::file_status status = fs::status(path, code);
    if (code || !fs::exists(status)) return false;
    // Written only when something exists, so after a false answer the caller's variable keeps its
    // old value.
    if (isDirectory) *isDirectory = fs::is_directory(status);
    return true;
}

bool FileManager::createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories,
                                        Error* error) const {
    std::error_code code;
    if (withIntermediateDirectories) {
        fs::create_directories(path, code);
        // Guards against a success report when something other than a folder already has this
        // name.
        if (!code && !fs::is_directory(path, code)) code = std::make_error_code(std::errc::not_a_directory);
    } else {
        // Makes the last folder only: a missing parent is an error, a folder already there is not.
        fs::create_directory(path, code);
    }
    return report(code, "cannot create folder " + path, error);
}

bool FileManager::removeItemAtPath(const std::string& path, Error* error) const {
    std::error_code code;
    // remove_all counts a missing path as success, hence the check. symlink_status looks at a link
    // itself, so a dangling link can still be removed.
    if (!fs::exists(fs::symlink_status(path, code))) {
        return report(std::make_error_code(std::errc::no_such_file_or_directory), "cannot remove " + path,
                      error);
    }
    fs::remove_all(path, code);
    return report(code, "cannot remove " + path, error);
}

bool FileManager::copyItemAtPath(const std::string& source, const std::string& destination,
                                 Error* error) const {
    std::error_code code;
    // A dangling link at the destination also counts as existing.
    if (fs::exists(fs::symlink_status(destination, code))) {
        return report(std::make_error_code(std::errc::file_exists), "cannot copy to " + destination, error);
    }
    fs::copy(source, destination, fs::copy_options::recursive, code);
    return report(code, "cannot copy " + source + " to " + destination, error);
}

std::optional<std::vector<unsigned char>> FileManager::contentsAtPath(const std::string& path) const {
    std::string contents;
    if (!readWholeFile(path, contents)) return std::nullopt;
    // An empty file gives an empty vector, distinct from the nullopt of a failed read.
    return std::vector<unsigned char>(contents.begin(), contents.end());
}

}  // namespace host
