#pragma once

#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

#include "base/Data.h"
#include "base/Value.h"

namespace fern {

// The single gateway to resource and data files: resolves short resource names through the search
// paths and resolution orders (caching the answers), reads and writes files and property lists, and
// manages files and directories. One instance per process, of the platform's subclass.
class FileUtils {
public:
    static FileUtils* getInstance();
    static void destroyInstance();

    virtual ~FileUtils();

    virtual void purgeCachedEntries();
    // Text ends at the first zero byte; empty when the file cannot be read.
    virtual std::string getStringFromFile(const std::string& filename);
    virtual Data getDataFromFile(const std::string& filename);
    // A malloc'd buffer the caller frees, or null with size 0.
    virtual unsigned char* getFileData(const std::string& filename, const char* mode, ssize_t* size);
    // The entry's bytes in a malloc'd buffer the caller frees, size set to the bytes read; null with
    // size 0 (and a log line when the archive is damaged) on failure.
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                              ssize_t* size);
    // Absolute names come back unchanged; unresolved names give the empty string.
    virtual std::string fullPathForFilename(const std::string& filename) const;
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);
    virtual std::string fullPathFromRelativeFile(const std::string& filename,
                                                 const std::string& relativeFile);
    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    // Keeps the cached answers.
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual const std::vector<std::string>& getSearchResolutionsOrder() const;
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual const std::vector<std::string>& getSearchPaths() const;
    virtual std::string getWritablePath() const = 0;
    virtual void setWritablePath(const std::string& writablePath);
    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;
    virtual ValueMap getValueMapFromFile(const std::string& filename);
    virtual ValueMap getValueMapFromData(const char* filedata, int filesize);
    virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath);
    virtual bool writeStringToFile(const std::string& dataStr, const std::string& fullPath);
    // False unless every byte reached the file and it closed cleanly.
    virtual bool writeDataToFile(const Data& data, const std::string& fullPath);
    virtual bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath);
    virtual bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath);
    virtual std::string getSuitableFOpen(const std::string& filenameUtf8) const;
    // Name as requested -> full path, for what has been looked up since the cache was last emptied.
    const std::unordered_map<std::string, std::string>& getFullPathCache() const { return _fullPathCache; }
    virtual ValueVector getValueVectorFromFile(const std::string& filename);
    virtual bool isFileExist(const std::string& filename) const;
    // From the last '.', lower case: "Dir.old/IMG.PNG" gives ".png".
    virtual std::string getFileExtension(const std::string& filePath) const;
    virtual bool isAbsolutePath(const std::string& path) const;
    // Relative paths are tried under every search path and resolution order, from the working directory;
    // once found, only the cached path is tested until the cache is emptied.
    virtual bool isDirectoryExist(const std::string& dirPath) const;
    virtual bool createDirectory(const std::string& dirPath);
    // The path must end with '/'. The tree is walked without following links; nothing runs a shell.
    virtual bool removeDirectory(const std::string& dirPath);
    virtual bool removeFile(const std::string& filepath);
    virtual bool renameFile(const std::string& path, const std::string& oldname, const std::string& name);
    virtual bool renameFile(const std::string& oldfullpath, const std::string& newfullpath);
    // 0 for a relative name that does not resolve, -1 when the file cannot be examined.
    virtual long getFileSize(const std::string& filepath);

protected:
    FileUtils();

    virtual bool init();
    virtual std::string getNewFilename(const std::string& filename) const;
    virtual bool isFileExistInternal(const std::string& filename) const = 0;
    virtual bool isDirectoryExistInternal(const std::string& dirPath) const;
    virtual std::string getPathForFilename(const std::string& filename,
                                           const std::string& resolutionDirectory,
                                           const std::string& searchPath) const;
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& filename) const;

    ValueMap _filenameLookupDict;
    std::vector<std::string> _searchResolutionsOrderArray;
    std::vector<std::string> _searchPathArray;
    std::string _defaultResRootPath;
    // Name as requested -> full path; filled by lookups, so it changes in const operations.
    mutable std::unordered_map<std::string, std::string> _fullPathCache;
    std::string _writablePath;

    static FileUtils* s_sharedFileUtils;

private:
    enum class ReadMode { Text, Binary };
    Data readWholeFile(const std::string& filename, ReadMode mode);
};

}  // namespace fern
