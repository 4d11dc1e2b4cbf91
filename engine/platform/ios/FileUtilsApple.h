#pragma once

#include "platform/FileUtils.h"

namespace host {
class Bundle;
}

namespace fern {

// Resolves relative names inside the application bundle and absolute ones on the file system, keeps
// writable files in the user's Documents folder and reads and writes property lists.
class FileUtilsApple : public FileUtils {
public:
    FileUtilsApple();
    ~FileUtilsApple() override;

    std::string getWritablePath() const override;
    // Unreadable, malformed or non-dictionary files give an empty map.
    ValueMap getValueMapFromFile(const std::string& filename) override;
    ValueMap getValueMapFromData(const char* filedata, int filesize) override;
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) override;
    // Written atomically; false when the file could not be written whole.
    bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) override;
    bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath) override;
    ValueVector getValueVectorFromFile(const std::string& filename) override;

private:
    bool isFileExistInternal(const std::string& filePath) const override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& filename) const override;

    host::Bundle* _bundle;
};

}  // namespace fern
