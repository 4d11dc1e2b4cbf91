// FNZ containers: any buffer unpacks or is refused with nothing handed out, and a container built
// around deflated bytes unpacks to exactly them.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "base/ZipUtils.h"

// Two independent trials share one pointer: the raw bytes as a container, then a container built
// here from the same bytes. Each result is freed before the pointer is used again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A non-null marker, so a refusal passes the check only if the call itself sets the pointer to
    // null.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    const int unpacked = fern::ZipUtils::inflateFNZBuffer(data, static_cast<ssize_t>(size), &out);
    fern_fuzz::check(unpacked >= 0 ? out != nullptr : out == nullptr, "result and buffer agree");
    std::free(out);

    std::vector<unsigned char> container(16 + compressBound(size));
    uLongf bodyLength = container.size() - 16;
    if (compress(container.data() + 16, &bodyLength, data, size) != Z_OK) fern_fuzz::fail("compress");
    container.resize(16 + bodyLength);
    std::memcpy(container.data(), "FNZ!", 4);
    container[7] = 2;
    // The unpacked length goes in big-endian at bytes 12 to 15: a size of 300 gives 0, 0, 1, 44.
    for (int i = 0; i < 4; ++i) container[12 + i] = static_cast<unsigned char>(size >> (24 - 8 * i));
    out = nullptr;
    const int length =
        fern::ZipUtils::inflateFNZBuffer(container.data(), static_cast<ssize_t>(container.size()), &out);
    fern_fuzz::check(
        length == static_cast<int>(size) && out && (size == 0 || std::memcmp(out, data, size) == 0),
        "container of deflated bytes");
    std::free(out);
    return 0;
}
