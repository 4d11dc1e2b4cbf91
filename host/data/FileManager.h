#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/app/Error.h"

namespace host {

// The platform's file manager: the file operations platform-side classes call, with the platform's
// error objects (domain NSCocoaErrorDomain, the errno value as code).
class FileManager {
public:
    static FileManager& defaultManager();

    bool fileExistsAtPath(const std::string& path, bool* isDirectory = nullptr) const;
    bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories, Error* error) const;
    // Removes a file, or a folder with everything in it.
    bool removeItemAtPath(const std::string& path, Error* error) const;
    // Fails when something already exists at the destination.
    bool copyItemAtPath(const std::string& source, const std::string& destination, Error* error) const;
    // The whole file, or nothing when it cannot be read.
    std::optional<std::vector<unsigned char>> contentsAtPath(const std::string& path) const;

private:
    FileManager() = default;
};

}  // namespace host
