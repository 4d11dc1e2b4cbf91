#pragma once

#include <sys/types.h>

namespace fern {

// zlib/gzip inflation and the FNZ container. Output buffers come from malloc; the caller frees them.
class ZipUtils {
public:
    // At least a whole header, beginning "FNZ!" or "FNZp".
    static bool isFNZBuffer(const unsigned char* buffer, ssize_t length);
    static bool isGZipBuffer(const unsigned char* buffer, ssize_t length);

    // The unpacked length, or -1.
    static int inflateFNZBuffer(const unsigned char* buffer, ssize_t length, unsigned char** out);

    // A zlib result code (0 on success). The output starts at hint bytes and doubles while it fills up.
    // On failure out is null and outLength 0.
    static int inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                     ssize_t* outLength, ssize_t hint);
    // The produced length, or 0 on any failure (out is then null).
    static ssize_t inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                         ssize_t hint);
    static ssize_t inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out);
};

}  // namespace fern
