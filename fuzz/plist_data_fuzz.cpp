// Property lists handed over as bytes: whatever they hold, reading gives a map or nothing, and a map
// that was read is written and read back the same, its texts in their writable form.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "host/data/PropertyList.h"
#include "platform/FileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    fern::FileUtils* fileUtils = fern::FileUtils::getInstance();
    const fern::ValueMap map = fileUtils->getValueMapFromData(bytes, static_cast<int>(size));

    // The platform's own objects survive their serialisation, but for texts XML cannot hold.
    if (std::optional<host::PlistValue> root = host::PropertyList::parse(bytes, size)) {
        const std::string text = host::PropertyList::serialize(*root);
        std::optional<host::PlistValue> again = host::PropertyList::parse(text.data(), text.size());
        fern_fuzz::check(again && fern_fuzz::samePlist(fern_fuzz::asWritten(*root), *again),
                         "platform objects");
    }

    const std::string path = fern_fuzz::scratchFile("data.plist");
    fern_fuzz::check(fileUtils->writeValueMapToFile(map, path), "map written");
    fern_fuzz::check(fern_fuzz::sameValue(fern::Value(fileUtils->getValueMapFromFile(path)),
                                          fern_fuzz::asWritten(fern::Value(map))),
                     "map read back");
    return 0;
}
