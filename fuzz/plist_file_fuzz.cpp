// Property-list files: whatever a file holds, reading it as a map and as a vector gives that container
// or an empty one, and what was read is written and read back the same, its texts in their writable form.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/FileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fern::FileUtils* fileUtils = fern::FileUtils::getInstance();
    const std::string input = fern_fuzz::scratchFile("input.plist");
    fern_fuzz::writeFile(input, data, size);

    const fern::ValueMap map = fileUtils->getValueMapFromFile(input);
    const fern::ValueVector vector = fileUtils->getValueVectorFromFile(input);
    fern_fuzz::check(map.empty() || vector.empty(), "a root is a dictionary or an array");

    const std::string output = fern_fuzz::scratchFile("output.plist");
    fern_fuzz::check(fileUtils->writeValueMapToFile(map, output), "map written");
    fern_fuzz::check(fern_fuzz::sameValue(fern::Value(fileUtils->getValueMapFromFile(output)),
                                          fern_fuzz::asWritten(fern::Value(map))),
                     "map read back");
    fern_fuzz::check(fileUtils->writeValueVectorToFile(vector, output), "vector written");
    fern_fuzz::check(fern_fuzz::sameValue(fern::Value(fileUtils->getValueVectorFromFile(output)),
                                          fern_fuzz::asWritten(fern::Value(vector))),
                     "vector read back");
    return 0;
}
