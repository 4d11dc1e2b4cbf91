// Zip entries: from any archive an entry reads whole or not at all, and entries written into an
// archive read back exactly.

#include <fuzzer/FuzzedDataProvider.h>
#include <unzip.h>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/FileUtils.h"

namespace {

// The entry names the archive lists, and a few it may not.
std::vector<std::string> entryNames(const std::string& path) {
    // These two are tried even when the archive does not open, so the reader also meets files that
    // are no archive.
    std::vector<std::string> names = {"a.txt", "dir/b.bin"};
    unzFile archive = unzOpen(path.c_str());
    if (!archive) return names;
    // The limit of 8 counts the two fixed names, so at most six listed entries are added however
    // long the archive's directory is.
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK && names.size() < 8;
         status = unzGoToNextFile(archive)) {
        char name[260];
        unz_file_info info;
        if (unzGetCurrentFileInfo(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK) {
            names.emplace_back(name);
        }
    }
    unzClose(archive);
    return names;
}

}  // namespace

// The same bytes serve twice: first as an archive to read, then as the choices and contents for an
// archive written here and read back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fern::FileUtils* fileUtils = fern::FileUtils::getInstance();
    const std::string input = fern_fuzz::scratchFile("input.zip");
    fern_fuzz::writeFile(input, data, size);
    for (const std::string& name : entryNames(input)) {
        // Starting at -1, which passes neither case below, shows whether the reader sets the
        // length: a null result must come with 0.
        ssize_t length = -1;
        unsigned char* bytes = fileUtils->getFileDataFromZip(input, name, &length);
        fern_fuzz::check(bytes ? length >= 0 : length == 0, "length and bytes agree");
        std::free(bytes);
    }

    FuzzedDataProvider provider(data, size);
    const std::string output = fern_fuzz::scratchFile("output.zip");
    zipFile zip = zipOpen(output.c_str(), APPEND_STATUS_CREATE);
    if (!zip) fern_fuzz::fail("cannot create an archive");
    std::vector<std::pair<std::string, std::string>> entries;
    // The first two entries take a part of the input each and the last takes the rest. Once the
    // input runs out, contents are empty and the method is 0 (stored), so empty entries are
    // covered too.
    for (int i = 0; i < 3; ++i) {
        const std::string name = "entry" + std::to_string(i);
        const int method = provider.ConsumeBool() ? Z_DEFLATED : 0;
        const std::string contents =
            i == 2 ? provider.ConsumeRemainingBytesAsString() : provider.ConsumeRandomLengthString(size);
        if (zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, method,
                                method ? Z_DEFAULT_COMPRESSION : 0) != ZIP_OK ||
            zipWriteInFileInZip(zip, contents.data(), static_cast<unsigned>(contents.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK) {
            fern_fuzz::fail("cannot write an entry");
        }
        entries.emplace_back(name, contents);
    }
    // Closing writes the central directory, without which the reader could not find the entries.
    zipClose(zip, nullptr);
    for (const auto& [name, contents] : entries) {
        ssize_t length = -1;
        unsigned char* bytes = fileUtils->getFileDataFromZip(output, name, &length);
        // An empty entry must come back as a non-null buffer of length 0. The pointer and the
        // length are tested first, so memcmp never reads through null or past a shorter result.
        fern_fuzz::check(bytes && static_cast<size_t>(length) == contents.size() &&
                             std::memcmp(bytes, contents.data(), contents.size()) == 0,
                         "written entry reads back");
        std::free(bytes);
    }
    return 0;
}
