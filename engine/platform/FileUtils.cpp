/*
 * Finds, reads and writes the engine's files through one shared object. A relative name is first
 * mapped through a lookup dictionary, then tried in the search paths with their resolution
 * folders, and the first hit is cached under the name that was asked for. The readers build on
 * this search and load whole files into memory; zip entries are read apart from it, with checks on
 * size and checksum. The setters for the dictionary, search paths and resolution order empty the
 * cache, because a cached path is returned without looking at the disk again.
 */
#include "platform/FileUtils.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <ftw.h>
#include <new>
#include <sys/stat.h>
#include <unzip.h>
#include <zlib.h>

#include "base/Log.h"
#include "base/ResetRegistry.h"
#include "platform/ios/FileUtilsApple.h"

namespace fern {
namespace {

// Kept outside the shared object, so it survives destroyInstance; the launch step below sets it
// back.
bool s_popupNotify = true;

// Deflate's best case turns one stored byte into 1032.
constexpr uint64_t kMaxInflateRatio = 1032;

// An empty path stays empty, which matters for the resolution list: an empty entry means no extra
// folder, and turning it into "/" would change the path. "hd" becomes "hd/", and "hd/" stays as it
// is.
std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// Called by nftw for the entries it walks. std::remove handles both files and empty folders, and a
// nonzero result stops the walk, so removeDirectory fails at the first entry that cannot be
// removed.
int removeWalkedEntry(const char* path, const struct stat*, int, struct FTW*) {
    if (std::remove(path) != 0) {
        logMessage("Fail to remove: %s ", path);
        return -1;
    }
    return 0;
}

// Whole-file reads take their size from the file, which only a regular file states: a folder reports
// LONG_MAX, and a pipe or device has no end (or blocks the open). Checked before the open and again on the
// open stream, in case the name changed in between.
std::FILE* openRegularFile(const std::string& path, const char* mode) {
    struct stat info;
    // A failed stat is let through, since the open below fails by itself for a missing file.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        logMessage("FileUtils: \"%s\" is not a regular file; nothing is read", path.c_str());
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (!file) return nullptr;
    if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        logMessage("FileUtils: \"%s\" is not a regular file; nothing is read", path.c_str());
        std::fclose(file);
        return nullptr;
    }
    return file;
}

// Closes the archive on every way out of a zip read.
struct ZipArchive {
    unzFile file;
    explicit ZipArchive(const std::string& path) : file(unzOpen(path.c_str())) {}
    ~ZipArchive() {
        if (file) unzClose(file);
    }
};

}  // namespace

FileUtils* FileUtils::s_sharedFileUtils = nullptr;

// Builds the object on first use. If init fails, the object is deleted and null is returned, so
// the next call tries again from the start.
FileUtils* FileUtils::getInstance() {
    if (!s_sharedFileUtils) {
        s_sharedFileUtils = new (std::nothrow) FileUtilsApple();
        if (s_sharedFileUtils && !s_sharedFileUtils->init()) {
            delete s_sharedFileUtils;
            s_sharedFileUtils = nullptr;
        }
    }
    return s_sharedFileUtils;
}

// Pointers obtained from getInstance are invalid after this. The next getInstance makes a new
// object, with none of the search paths, dictionary or cache set on the old one.
void FileUtils::destroyInstance() {
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

namespace {
// Run by the director's reset, at its place in the order.
const ResetStepRegistration s_resetStep(ResetStep::FILE_UTILS, &FileUtils::destroyInstance);
// A new process has no file layer yet (so no search paths or cache), and pops up what it cannot find.
const LaunchStepRegistration s_launchStep(LaunchStep::FILE_UTILS, [] {
    FileUtils::destroyInstance();
    s_popupNotify = true;
});
}  // namespace

FileUtils::FileUtils() = default;
FileUtils::~FileUtils() = default;

// Starts with the default root as the one search path and the empty resolution, which stands for
// the plain folder itself. The root is copied as it is at this moment, so it has to be set before
// this runs.
bool FileUtils::init() {
    _searchPathArray.push_back(_defaultResRootPath);
    _searchResolutionsOrderArray.push_back("");
    return true;
}

// Needed when files have moved or gone, because a cached name keeps giving its old path until
// then.
void FileUtils::purgeCachedEntries() {
    _fullPathCache.clear();
}

// Text mode allocates one byte more and puts a zero after the bytes read, without counting it: a
// 5-byte file takes 6 bytes and reports a size of 5. A missing file, an empty one and a failed
// read all give an empty Data.
Data FileUtils::readWholeFile(const std::string& filename, ReadMode mode) {
    Data result;
    if (filename.empty()) return result;
    std::string fullPath = fullPathForFilename(filename);
    std::FILE* file = openRegularFile(getSuitableFOpen(fullPath), mode == ReadMode::Text ? "rt" : "rb");
    if (!file) return result;
    // The size stays -1 when seeking fails, which the next lines turn into a capacity of 0, so
    // nothing is read.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    size_t capacity = size > 0 ? static_cast<size_t>(size) : 0;
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity + (mode == ReadMode::Text ? 1 : 0)));
    if (!buffer) {
        std::fclose(file);
        return result;
    }
    size_t got = capacity ? std::fread(buffer, 1, capacity, file) : 0;
    std::fclose(file);
    // The zero goes after the bytes that were really read, which may be fewer than the size found
    // above.
    if (mode == ReadMode::Text) buffer[got] = '\0';
    if (got == 0) {
        std::free(buffer);
        return result;
    }
    // The Data takes the buffer over, so it is not freed here as on the paths above.
    result.adoptBytes(buffer, static_cast<ssize_t>(got));
    return result;
}

std::string FileUtils::getStringFromFile(const std::string& filename) {
    Data data = readWholeFile(filename, ReadMode::Text);
    if (data.isNull()) return std::string();
    // No length is passed: the zero byte that text mode adds is what ends the string. A zero byte
    // inside the file ends it earlier.
    return std::string(reinterpret_cast<const char*>(data.getBytes()));
}

Data FileUtils::getDataFromFile(const std::string& filename) {
    return readWholeFile(filename, ReadMode::Binary);
}

// The caller owns the returned buffer and must release it with free. Null means failure, while an
// empty file gives a real buffer with a size of 0. No closing zero is added, so the size is the
// one guide to the end.
unsigned char* FileUtils::getFileData(const std::string& filename, const char* mode, ssize_t* size) {
    *size = 0;
    if (filename.empty() || !mode) return nullptr;
    std::string fullPath = fullPathForFilename(filename);
    std::FILE* file = openRegularFile(getSuitableFOpen(fullPath), mode);
    if (!file) return nullptr;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    size_t capacity = length > 0 ? static_cast<size_t>(length) : 0;
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity ? capacity : 1));
    if (buffer) *size = static_cast<ssize_t>(capacity ? std::fread(buffer, 1, capacity, file) : 0);
    std::fclose(file);
    return buffer;
}

// Returns a malloc'ed copy of the entry, which the caller must free. On failure the result is null
// and the size stays 0. The archive's path is opened as given, without the search paths.
unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                             ssize_t* size) {
    *size = 0;
    if (zipFilePath.empty()) return nullptr;
    ZipArchive archive(zipFilePath);
    if (!archive.file) {
        logMessage("cannot open zip archive %s", zipFilePath.c_str());
        return nullptr;
    }
    // The 1 asks for a case-sensitive match of the entry's name.
    if (unzLocateFile(archive.file, filename.c_str(), 1) != UNZ_OK) return nullptr;
    char entryName[260];
    unz_file_info info;
    if (unzGetCurrentFileInfo(archive.file, &info, entryName, sizeof entryName, nullptr, 0, nullptr, 0) !=
            UNZ_OK ||
        unzOpenCurrentFile(archive.file) != UNZ_OK) {
        logMessage("cannot open %s in zip archive %s", filename.c_str(), zipFilePath.c_str());
        return nullptr;
    }
    // The sizes in the headers are only claims: an entry's bytes cannot come from more than the whole
    // archive, and inflate cannot make more than a bounded multiple of them.
    struct stat archiveInfo;
    // A failed stat counts as an archive of 0 bytes, so an entry that claims contents is refused
    // below.
    const uint64_t archiveSize = ::stat(zipFilePath.c_str(), &archiveInfo) == 0 ? archiveInfo.st_size : 0;
    // In a 1000-byte archive, an entry claiming 5000 compressed bytes is taken as 1000. Stored
    // without compression (method 0) it may then claim up to 1000 bytes, and otherwise up to 1000
    // * 1032 = 1032000. This bounds the allocation before it is made.
    const uint64_t stored = std::min<uint64_t>(info.compressed_size, archiveSize);
    const uint64_t mostPossible = info.compression_method == 0 ? stored : stored * kMaxInflateRatio;
    const uint64_t expected = info.uncompressed_size;
    if (expected > mostPossible) {
        unzCloseCurrentFile(archive.file);
        logMessage("damaged entry %s in zip archive %s: it claims %llu bytes from %llu stored",
                   filename.c_str(), zipFilePath.c_str(), static_cast<unsigned long long>(expected),
                   static_cast<unsigned long long>(stored));
        return nullptr;
    }

    // An entry of 0 bytes still gets a one-byte buffer, so that null can be read as a failed
    // allocation.
    auto* buffer = static_cast<unsigned char*>(std::malloc(expected ? expected : 1));
    uint64_t got = 0;
    int read = 0;
    // A read may return less than was asked for, so it repeats until the expected size is reached.
    // It returns an int, hence the cap at INT_MAX; 0 means the data ended early and a negative
    // value is an error.
    while (buffer && got < expected &&
           (read = unzReadCurrentFile(archive.file, buffer + got,
                                      static_cast<unsigned>(std::min<uint64_t>(expected - got, INT_MAX)))) >
               0) {
        got += static_cast<uint64_t>(read);
    }
    // A full read has the closing compare the CRC; a short one is damage the CRC would not see.
    const int closed = unzCloseCurrentFile(archive.file);
    // The null test comes first, which keeps the checksum from running over a missing buffer. The
    // checksum is taken over the bytes in memory and compared with the archive's record.
    if (!buffer || read < 0 || got != expected || closed != UNZ_OK ||
        crc32_z(0, buffer, static_cast<z_size_t>(got)) != info.crc) {
        logMessage("damaged entry %s in zip archive %s", filename.c_str(), zipFilePath.c_str());
        std::free(buffer);
        return nullptr;
    }
    *size = static_cast<ssize_t>(got);
    return buffer;
}

// An absolute name comes back as it is, without a check that the file exists. An empty result
// means that the search found nothing.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return std::string();
    if (isAbsolutePath(filename)) return filename;
    auto cached = _fullPathCache.find(filename);
    if (cached != _fullPathCache.end()) return cached->second;

    std::string newFilename = getNewFilename(filename);
    // Search paths outrank resolutions: with paths A/ and B/ and resolutions "hd/" and "", a plain
    // file name is tried in A/hd/, A/, B/hd/ and B/, and the first existing file wins.
    for (const std::string& searchPath : _searchPathArray) {
        for (const std::string& resolution : _searchResolutionsOrderArray) {
            std::string fullPath = getPathForFilename(newFilename, resolution, searchPath);
            if (!fullPath.empty()) {
                // The key is the name as asked for, not the mapped one, so the next request skips
                // the dictionary as well.
                _fullPathCache.emplace(filename, fullPath);
                return fullPath;
            }
        }
    }
    // A missing file shows no notice here, whatever the popup flag says; it is not cached either, so
    // the next request searches again.
    return std::string();
}

// The file must hold a "metadata" map with version 1 and a "filenames" map. If something is
// missing or of another kind, the current dictionary and the cache stay as they are.
void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
    std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return;
    ValueMap dict = getValueMapFromFile(fullPath);
    if (dict.empty()) return;
    auto metadata = dict.find("metadata");
    auto filenames = dict.find("filenames");
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP || filenames == dict.end() ||
        filenames->second.getType() != Value::Type::MAP) {
        return;
    }
    const ValueMap& meta = metadata->second.asValueMap();
    auto version = meta.find("version");
    if (version == meta.end() || version->second.asInt() != 1) return;
    setFilenameLookupDictionary(filenames->second.asValueMap());
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict) {
    // Cached paths were found through the old dictionary and could contradict the new one.
    _fullPathCache.clear();
    _filenameLookupDict = filenameLookupDict;
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& filename,
                                                const std::string& relativeFile) {
    // Puts the mapped name beside the other file: "bg.png" with "ui/menu.plist" gives "ui/bg.png".
    // Without a slash, rfind's npos plus 1 wraps to 0 and the folder part is empty. Nothing checks
    // that the result exists.
    return relativeFile.substr(0, relativeFile.rfind('/') + 1) + getNewFilename(filename);
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder) {
    _fullPathCache.clear();
    _searchResolutionsOrderArray.clear();
    bool hasEmptyEntry = false;
    for (const std::string& order : searchResolutionsOrder) {
        if (order.empty()) hasEmptyEntry = true;
        _searchResolutionsOrderArray.push_back(withTrailingSlash(order));
    }
    // The plain folder stays reachable as the last choice: {"hd"} becomes {"hd/", ""}. An empty
    // entry given by the caller keeps its own place instead.
    if (!hasEmptyEntry) _searchResolutionsOrderArray.push_back("");
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front) {
    std::string entry = withTrailingSlash(order);
    // The order is the priority within a search path, so an entry at the front is tried before the
    // others.
    if (front) {
        _searchResolutionsOrderArray.insert(_searchResolutionsOrderArray.begin(), entry);
    } else {
        _searchResolutionsOrderArray.push_back(entry);
    }
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const {
    return _searchResolutionsOrderArray;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    _fullPathCache.clear();
    _searchPathArray.clear();
    bool hasDefaultRoot = false;
    for (const std::string& path : searchPaths) {
        // Relative paths are placed under the default root: with a root of "/app/", "res" becomes
        // "/app/res/". An empty path becomes the root itself and so counts as the default entry.
        std::string entry = withTrailingSlash(isAbsolutePath(path) ? path : _defaultResRootPath + path);
        if (entry == _defaultResRootPath) hasDefaultRoot = true;
        _searchPathArray.push_back(entry);
    }
    // The default root goes last when the caller leaves it out, so bundled files are still found
    // after the caller's own folders.
    if (!hasDefaultRoot) _searchPathArray.push_back(_defaultResRootPath);
}

const std::vector<std::string>& FileUtils::getSearchPaths() const {
    return _searchPathArray;
}

void FileUtils::setWritablePath(const std::string& writablePath) {
    _writablePath = writablePath;
}

void FileUtils::setPopupNotify(bool notify) {
    s_popupNotify = notify;
}

bool FileUtils::isPopupNotify() const {
    return s_popupNotify;
}

// No dictionary format is read here; the empty map is what loadFilenameLookupDictionaryFromFile
// takes as nothing to load.
ValueMap FileUtils::getValueMapFromFile(const std::string&) {
    return ValueMap();
}

ValueMap FileUtils::getValueMapFromData(const char*, int) {
    return ValueMap();
}

bool FileUtils::writeToFile(const ValueMap&, const std::string&) {
    return false;
}

bool FileUtils::writeStringToFile(const std::string& dataStr, const std::string& fullPath) {
    Data data;
    // The length is passed along, so zero bytes inside the string are written too.
    data.copy(reinterpret_cast<const unsigned char*>(dataStr.data()), static_cast<ssize_t>(dataStr.size()));
    return writeDataToFile(data, fullPath);
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) {
    std::FILE* file = std::fopen(getSuitableFOpen(fullPath).c_str(), "wb");
    if (!file) return false;
    size_t size = static_cast<size_t>(data.getSize());
    // Empty data skips the write and counts as success, leaving an empty file.
    bool written = size == 0 || std::fwrite(data.getBytes(), 1, size, file) == size;
    // fclose flushes what is still buffered, so a full disk may show up just here. It is called
    // first so that the file is closed even when the write failed.
    return std::fclose(file) == 0 && written;
}

bool FileUtils::writeValueMapToFile(const ValueMap&, const std::string&) {
    return false;
}

bool FileUtils::writeValueVectorToFile(const ValueVector&, const std::string&) {
    return false;
}

// The readers and writeDataToFile pass their paths through here before opening; the name is used
// unchanged.
std::string FileUtils::getSuitableFOpen(const std::string& filenameUtf8) const {
    return filenameUtf8;
}

ValueVector FileUtils::getValueVectorFromFile(const std::string&) {
    return ValueVector();
}

bool FileUtils::isFileExist(const std::string& filename) const {
    // An absolute path is checked here because fullPathForFilename would return it even if the
    // file were missing.
    if (isAbsolutePath(filename)) return isFileExistInternal(filename);
    return !fullPathForFilename(filename).empty();
}

// The dot is part of the result: "Bg.PNG" gives ".png", and a name without a dot gives an empty
// string.
std::string FileUtils::getFileExtension(const std::string& filePath) const {
    size_t dot = filePath.rfind('.');
    if (dot == std::string::npos) return std::string();
    std::string extension = filePath.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool FileUtils::isAbsolutePath(const std::string& path) const {
    return !path.empty() && path[0] == '/';
}

bool FileUtils::isDirectoryExistInternal(const std::string& dirPath) const {
    struct stat info;
    // stat follows links, so a link to a folder counts as a folder.
    return ::stat(dirPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    if (isAbsolutePath(dirPath)) return isDirectoryExistInternal(dirPath);
    auto cached = _fullPathCache.find(dirPath);
    // A path from the cache is checked on the disk again, unlike in fullPathForFilename.
    if (cached != _fullPathCache.end()) return isDirectoryExistInternal(cached->second);
    for (const std::string& searchPath : _searchPathArray) {
        for (const std::string& resolution : _searchResolutionsOrderArray) {
            std::string path = searchPath + dirPath + resolution;
            if (isDirectoryExistInternal(path)) {
                _fullPathCache[dirPath] = path;
                return true;
            }
        }
    }
    return false;
}

bool FileUtils::createDirectory(const std::string& dirPath) {
    if (isDirectoryExist(dirPath)) return true;
    std::vector<std::string> components;
    size_t start = 0;
    size_t separator;
    while ((separator = dirPath.find_first_of("/\\", start)) != std::string::npos) {
        // The separator stays with its component, so the pieces can simply be joined again:
        // "a/b/c" is split into "a/", "b/" and "c".
        components.push_back(dirPath.substr(start, separator - start + 1));
        start = separator + 1;
    }
    if (components.empty()) return true;
    // A path that ends in a separator has nothing left over here and adds no empty component.
    if (start < dirPath.size()) components.push_back(dirPath.substr(start));

    std::string path;
    for (const std::string& component : components) {
        path += component;
        // The path grows by a component at a time, as mkdir needs the parent to exist: "a/", then
        // "a/b/", then "a/b/c". EEXIST is accepted because the folder may have been made between
        // the two calls. A later failure leaves the folders made so far.
        if (DIR* dir = ::opendir(path.c_str())) {
            ::closedir(dir);
        } else if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

bool FileUtils::removeDirectory(const std::string& dirPath) {
    // The closing slash is required as the mark of a folder path; without it nothing is removed.
    if (dirPath.empty() || dirPath.back() != '/') return false;
    // FTW_DEPTH visits a folder's contents before the folder, which must be empty to be removed.
    // FTW_PHYS does not follow links, so a link met in the walk is removed itself and its target
    // stays. The walk keeps at most 64 folders open.
    return ::nftw(dirPath.c_str(), removeWalkedEntry, 64, FTW_DEPTH | FTW_PHYS) == 0;
}

bool FileUtils::removeFile(const std::string& filepath) {
    return std::remove(filepath.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name) {
    // The parts are joined without a separator, so the path must end in one: "saves/" with "a"
    // gives "saves/a".
    return renameFile(path + oldname, path + name);
}

bool FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath) {
    // rename replaces an existing file at the new path, and it fails when the two paths are on
    // different file systems.
    return std::rename(oldfullpath.c_str(), newfullpath.c_str()) == 0;
}

// A relative name that the search does not find gives 0, while a failed stat gives -1, so callers
// have to tell the two apart.
long FileUtils::getFileSize(const std::string& filepath) {
    std::string fullPath = filepath;
    if (!isAbsolutePath(filepath)) {
        fullPath = fullPathForFilename(filepath);
        if (fullPath.empty()) return 0;
    }
    struct stat info;
    if (::stat(fullPath.c_str(), &info) != 0) return -1;
    return static_cast<long>(info.st_size);
}

std::string FileUtils::getNewFilename(const std::string& filename) const {
    // The name must match a key exactly, and the mapped name is not looked up a second time.
    auto entry = _filenameLookupDict.find(filename);
    return entry == _filenameLookupDict.end() ? filename : entry->second.asString();
}

// The resolution folder goes between the file's own folder and its name: "ui/bg.png" with "hd/"
// and "/app/" becomes "/app/ui/hd/bg.png".
std::string FileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                          const std::string& searchPath) const {
    size_t slash = filename.rfind('/');
    std::string directoryPart = slash == std::string::npos ? std::string() : filename.substr(0, slash + 1);
    std::string filePart = slash == std::string::npos ? filename : filename.substr(slash + 1);
    return getFullPathForDirectoryAndFilename(searchPath + directoryPart + resolutionDirectory, filePart);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                          const std::string& filename) const {
    std::string fullPath = withTrailingSlash(directory) + filename;
    // The empty string tells fullPathForFilename to go on to the next candidate.
    return isFileExistInternal(fullPath) ? fullPath : std::string();
}

}  // namespace fern
