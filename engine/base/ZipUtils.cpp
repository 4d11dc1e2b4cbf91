/*
 * Unpacks zlib and gzip streams, and FNZ containers whose header states the unpacked size. The FNZ
 * path allocates that size once, after checking the claim, and demands an exact match. The hint
 * path does not know the size, so it inflates in a loop and doubles its buffer when full. On
 * success the caller owns the malloc buffer; each failure path frees it first.
 */
#include "base/ZipUtils.h"

#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"

namespace fern {

namespace {

constexpr ssize_t kFNZHeaderSize = 16;
constexpr ssize_t kDefaultInflateHint = 256 * 1024;
// Deflate's best case turns one compressed byte into 1032.
constexpr uint64_t kMaxInflateRatio = 1032;
// zlib or gzip header, detected from the stream.
constexpr int kAutoHeaderWindowBits = 15 + 32;

uint32_t readBigEndian16(const unsigned char* p) {
    return (uint32_t(p[0]) << 8) | p[1];
}

// The casts come before the shifts because a byte of 0x80 or more, promoted to int and shifted by
// 24, would overflow it.
uint32_t readBigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

}  // namespace

bool ZipUtils::isFNZBuffer(const unsigned char* buffer, ssize_t length) {
    // The length test precedes memcmp, and it also guarantees that the fixed header offsets read
    // later lie inside the buffer.
    return buffer && length >= kFNZHeaderSize &&
           (std::memcmp(buffer, "FNZ!", 4) == 0 || std::memcmp(buffer, "FNZp", 4) == 0);
}

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, ssize_t length) {
    return buffer && length >= 2 && buffer[0] == 0x1F && buffer[1] == 0x8B;
}

int ZipUtils::inflateFNZBuffer(const unsigned char* buffer, ssize_t length, unsigned char** out) {
    *out = nullptr;
    if (!isFNZBuffer(buffer, length)) return -1;

    // Header fields are big-endian: compression type at 4, version at 6, unpacked length at 12,
    // with the zlib body starting at 16.
    const uint32_t compressionType = readBigEndian16(buffer + 4);
    const uint32_t version = readBigEndian16(buffer + 6);
    if (compressionType != 0) return -1;
    if (std::memcmp(buffer, "FNZ!", 4) == 0) {
        if (version > 2) return -1;
    } else {
        // Enciphered bodies need a key, and no key can be set: they cannot be read.
        return -1;
    }

    const uint32_t expected = readBigEndian32(buffer + 12);
    // The length is returned as an int whose -1 means failure, so it has to fit one.
    if (expected > INT_MAX) return -1;
    // The header's length is only a claim: the body cannot inflate to more than a bounded multiple of
    // its own size, so a larger claim is refused before anything is allocated for it.
    const uint64_t bodyLength = static_cast<uint64_t>(length - kFNZHeaderSize);
    // A 10-byte body can justify a claim of at most 10320 bytes. The product is taken in 64 bits
    // so that it cannot wrap.
    if (expected > bodyLength * kMaxInflateRatio) {
        log("ZipUtils: FNZ header claims %u bytes, more than its %llu-byte body can unpack to", expected,
            static_cast<unsigned long long>(bodyLength));
        return -1;
    }
    // malloc(0) may return null, which would be mistaken for running out of memory, so an empty
    // body still gets one byte.
    unsigned char* unpacked = static_cast<unsigned char*>(std::malloc(expected ? expected : 1));
    if (!unpacked) return -1;

    // Goes in as the buffer's capacity and comes back as the bytes written. A body larger than its
    // claim makes uncompress fail; a smaller one is caught by the comparison further down.
    uLongf produced = expected;
    int result = uncompress(unpacked, &produced, buffer + kFNZHeaderSize, length - kFNZHeaderSize);
    if (result != Z_OK) {
        std::free(unpacked);
        return -1;
    }
    // A header claiming more than the body holds would hand out uninitialised bytes.
    if (produced != expected) {
        log("ZipUtils: FNZ body unpacks to %lu bytes, its header claims %u",
            static_cast<unsigned long>(produced), expected);
        std::free(unpacked);
        return -1;
    }
    *out = unpacked;
    return static_cast<int>(expected);
}

int ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                    ssize_t* outLength, ssize_t hint) {
    *out = nullptr;
    *outLength = 0;

    // Doubling needs a start above zero, so a hint of 0 or less becomes 1.
    ssize_t bufferSize = hint > 0 ? hint : 1;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(bufferSize));
    if (!buffer) return Z_MEM_ERROR;

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = buffer;
    stream.avail_out = static_cast<uInt>(bufferSize);
    int result = inflateInit2(&stream, kAutoHeaderWindowBits);
    if (result != Z_OK) {
        std::free(buffer);
        return result;
    }

    for (;;) {
        result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            *out = buffer;
            *outLength = bufferSize - stream.avail_out;
            inflateEnd(&stream);
            return Z_OK;
        }
        // Z_NEED_DICT is a positive code, not an error, but no dictionary is supplied here, so the
        // stream cannot continue.
        if (result == Z_NEED_DICT) result = Z_DATA_ERROR;
        // Room left but no progress: the input ended before the stream did.
        const bool truncated = result == Z_BUF_ERROR && stream.avail_out > 0;
        if (truncated) log("ZipUtils: compressed data ends before its stream does");
        // Z_BUF_ERROR with a full buffer only asks for more room and falls through to the growth
        // step.
        if (truncated || (result != Z_OK && result != Z_BUF_ERROR)) {
            inflateEnd(&stream);
            std::free(buffer);
            return result;
        }
        if (stream.avail_out == 0) {
            unsigned char* grown = static_cast<unsigned char*>(std::realloc(buffer, bufferSize * 2));
            // A failed realloc leaves the old block allocated, so it must still be freed here.
            if (!grown) {
                inflateEnd(&stream);
                std::free(buffer);
                return Z_MEM_ERROR;
            }
            buffer = grown;
            // realloc may have moved the block, so the write position is rebuilt from the old
            // size. Growing from 4 to 8 bytes resumes at offset 4 with 4 free; bufferSize may
            // double only after both uses.
            stream.next_out = buffer + bufferSize;
            stream.avail_out = static_cast<uInt>(bufferSize);
            bufferSize *= 2;
        }
    }
}

ssize_t ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                        ssize_t hint) {
    // An empty stream also gives 0, but then out is not null.
    ssize_t produced = 0;
    if (inflateMemoryWithHint(in, inLength, out, &produced, hint) != Z_OK) return 0;
    return produced;
}

ssize_t ZipUtils::inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out) {
    return inflateMemoryWithHint(in, inLength, out, kDefaultInflateHint);
}

}  // namespace fern
