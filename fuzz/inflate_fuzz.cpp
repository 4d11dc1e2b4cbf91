// zlib and gzip inflation: any input inflates or fails cleanly, and deflated bytes inflate back to
// exactly themselves, whatever the starting buffer size.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "base/ZipUtils.h"

namespace {

// Adding 16 to the window bits makes zlib write a gzip wrapper instead of its own. The buffer
// holds the worst case, so a single finishing call must reach the end of the stream; the result is
// then cut to the bytes written.
std::vector<unsigned char> deflated(const uint8_t* data, size_t size, bool gzip) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        fern_fuzz::fail("deflate set-up");
    }
    std::vector<unsigned char> out(deflateBound(&stream, size) + 32);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) fern_fuzz::fail("deflate");
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned char* out = nullptr;
    const ssize_t produced = fern::ZipUtils::inflateMemory(data, static_cast<ssize_t>(size), &out);
    // Only a non-zero length demands a buffer. With zero, the pointer may be null or not, and
    // freeing it works for both.
    fern_fuzz::check(produced == 0 || out != nullptr, "a length comes with its bytes");
    std::free(out);
    fern::ZipUtils::isGZipBuffer(data, static_cast<ssize_t>(size));

    // Between 1 and 64, taken from the input: a first byte of 200 gives 9. Longer inputs therefore
    // inflate to more than the hint.
    const ssize_t hint = size ? data[0] % 64 + 1 : 1;
    for (bool gzip : {false, true}) {
        const std::vector<unsigned char> packed = deflated(data, size, gzip);
        // Checked both ways: the zlib-wrapped bytes must not be taken for gzip.
        fern_fuzz::check(
            fern::ZipUtils::isGZipBuffer(packed.data(), static_cast<ssize_t>(packed.size())) == gzip,
            "gzip magic");
        out = nullptr;
        ssize_t length = 0;
        const int result = fern::ZipUtils::inflateMemoryWithHint(
            packed.data(), static_cast<ssize_t>(packed.size()), &out, &length, hint);
        fern_fuzz::check(result == Z_OK && static_cast<size_t>(length) == size &&
                             (size == 0 || std::memcmp(out, data, size) == 0),
                         "deflated bytes inflate back");
        std::free(out);
    }
    return 0;
}
