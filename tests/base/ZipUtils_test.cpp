/*
 * Packs known bytes with zlib, hands them to ZipUtils and compares what comes back byte for byte.
 * The builders stack up: patterned or constant input goes through deflateBytes as a zlib or gzip
 * stream, and fnzBytes can put a 16-byte header before it. A buffer handed back on success is the
 * test's to release with std::free. The failing cases check both the returned code or length and
 * that the output pointer ends up null.
 */
#include "base/ZipUtils.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace fern {
namespace {

using Bytes = std::vector<unsigned char>;

// Compressible but not trivially so, and larger than the 256 KiB starting buffer.
Bytes patternedBytes(size_t size) {
    Bytes bytes(size);
    uint32_t state = 12345;
    for (size_t i = 0; i < size; ++i) {
        // Unsigned arithmetic wraps at 32 bits, so the sequence is the same on every run.
        state = state * 1103515245u + 12345u;
        // Yields one of sixteen letters, 'a' to 'p'. The first state is 3554416254; shifted by 16
        // it is 54236, which leaves 12 modulo 16, so the first byte is 'm'.
        bytes[i] = static_cast<unsigned char>((state >> 16) % 16 + 'a');
    }
    return bytes;
}

Bytes deflateBytes(const Bytes& input, int windowBits) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the worst case for these settings, so it needs an initialised stream;
    // with that much room a single Z_FINISH call reaches Z_STREAM_END.
    Bytes output(deflateBound(&stream, input.size()));
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = input.size();
    stream.next_out = output.data();
    stream.avail_out = output.size();
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    output.resize(stream.total_out);
    deflateEnd(&stream);
    return output;
}

// 15 selects the 32 KiB window with zlib's own header and Adler-32 trailer.
Bytes zlibBytes(const Bytes& input) {
    return deflateBytes(input, 15);
}
Bytes gzipBytes(const Bytes& input) {
    // Adding 16 makes zlib write a gzip wrapper instead.
    return deflateBytes(input, 15 + 16);
}

// Highest byte first: 5000 is 0x1388, so width 2 stores 0x13 and then 0x88. The caller must have
// sized the buffer already.
void putBigEndian(Bytes& bytes, size_t offset, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[offset + i] = (value >> (8 * (width - 1 - i))) & 0xFF;
}

// Signature at 0, compression at 4, version at 6, length at 12, body from 16; bytes 8 to 11 stay
// zero. The length is passed separately from the body so that a header can misstate it.
Bytes fnzBytes(const char* signature, uint16_t compression, uint16_t version, uint32_t claimedLength,
               const Bytes& body) {
    Bytes bytes(16 + body.size(), 0);
    std::copy(signature, signature + 4, bytes.begin());
    std::copy(body.begin(), body.end(), bytes.begin() + 16);
    putBigEndian(bytes, 4, compression, 2);
    putBigEndian(bytes, 6, version, 2);
    putBigEndian(bytes, 12, claimedLength, 4);
    return bytes;
}

TEST(ZipUtils, InflatesGzipAndZlibToTheExactLength) {
    const Bytes original = patternedBytes(2 * 1024 * 1024 + 17);
    for (const Bytes& packed : {gzipBytes(original), zlibBytes(original)}) {
        unsigned char* out = nullptr;
        ssize_t produced = ZipUtils::inflateMemory(packed.data(), packed.size(), &out);
        // Must hold before the next line, which reads that many bytes from the buffer.
        ASSERT_EQ(produced, static_cast<ssize_t>(original.size()));
        EXPECT_EQ(Bytes(out, out + produced), original);
        std::free(out);
    }
}

TEST(ZipUtils, FailsOnTruncatedOrGarbageInput) {
    const Bytes original = patternedBytes(600 * 1024);
    const Bytes gzip = gzipBytes(original);
    // Opens with 'm', 0x6D: not gzip's 0x1F, and not a zlib header either, whose first byte has 8
    // in its low four bits.
    Bytes garbage = patternedBytes(4096);
    struct Case {
        const char* name;
        Bytes input;
        int code;
    } cases[] = {
        {"cut in the body", Bytes(gzip.begin(), gzip.begin() + gzip.size() / 2), Z_BUF_ERROR},
        {"cut before the trailer", Bytes(gzip.begin(), gzip.end() - 4), Z_BUF_ERROR},
        {"magic only", Bytes(gzip.begin(), gzip.begin() + 2), Z_BUF_ERROR},
        {"empty", Bytes(), Z_BUF_ERROR},
        {"garbage", garbage, Z_DATA_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from non-null and non-zero values proves that the failing call itself resets
        // both outputs.
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        ssize_t produced = 1;
        EXPECT_EQ(ZipUtils::inflateMemoryWithHint(c.input.data(), c.input.size(), &out, &produced, 1024),
                  c.code);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(produced, 0);
        // This variant reports failure as length 0 and gives no zlib code.
        EXPECT_EQ(ZipUtils::inflateMemory(c.input.data(), c.input.size(), &out), 0);
        EXPECT_EQ(out, nullptr);
    }
}

TEST(ZipUtils, RecognisesGzipByItsMagic) {
    const unsigned char magic[] = {0x1F, 0x8B};
    EXPECT_TRUE(ZipUtils::isGZipBuffer(magic, 2));
    // The first byte matches, but the stated length is too short for both.
    EXPECT_FALSE(ZipUtils::isGZipBuffer(magic, 1));
    const unsigned char other[] = {0x1F, 0x8C};
    EXPECT_FALSE(ZipUtils::isGZipBuffer(other, 2));
}

TEST(ZipUtils, UnpacksFNZOnlyWhenTheHeaderHolds) {
    const Bytes original = patternedBytes(5000);
    const Bytes body = zlibBytes(original);
    const uint32_t size = original.size();

    const Bytes accepted = fnzBytes("FNZ!", 0, 2, size, body);
    EXPECT_TRUE(ZipUtils::isFNZBuffer(accepted.data(), accepted.size()));
    unsigned char* out = nullptr;
    ASSERT_EQ(ZipUtils::inflateFNZBuffer(accepted.data(), accepted.size(), &out), static_cast<int>(size));
    EXPECT_EQ(Bytes(out, out + size), original);
    std::free(out);

    Bytes corruptBody = body;
    // Signature, version and claimed length stay right, so the damage shows only on inflating.
    corruptBody[corruptBody.size() / 2] ^= 0xFF;
    // The claims of 5100 and 4900 for a 5000-byte body show that the length must match exactly,
    // and the last input is one byte short of a full header.
    struct Case {
        const char* name;
        Bytes input;
    } refused[] = {
        {"version 3", fnzBytes("FNZ!", 0, 3, size, body)},
        {"compression type 1", fnzBytes("FNZ!", 1, 0, size, body)},
        {"header claims more", fnzBytes("FNZ!", 0, 2, size + 100, body)},
        {"header claims less", fnzBytes("FNZ!", 0, 2, size - 100, body)},
        {"truncated body", fnzBytes("FNZ!", 0, 2, size, Bytes(body.begin(), body.begin() + body.size() / 2))},
        {"corrupt body", fnzBytes("FNZ!", 0, 2, size, corruptBody)},
        {"enciphered with no key", fnzBytes("FNZp", 0, 0, size, body)},
        {"other signature", fnzBytes("FNZ?", 0, 0, size, body)},
        {"header cut short", Bytes(accepted.begin(), accepted.begin() + 15)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(ZipUtils::inflateFNZBuffer(c.input.data(), c.input.size(), &out), -1);
        EXPECT_EQ(out, nullptr);
    }
}

TEST(ZipUtils, RefusesAnFNZLengthItsBodyCannotHold) {
    // 18 compressed bytes cannot unpack to 2 GiB: refused without allocating for the claim.
    const Bytes body = zlibBytes(Bytes(10, 'x'));
    // Deflate reaches about 1032 to 1 at best, so 18 bytes could give some 18,576, far from the
    // 2,147,483,647 claimed.
    const Bytes claim = fnzBytes("FNZ!", 0, 2, 0x7FFFFFFF, body);
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ZipUtils::inflateFNZBuffer(claim.data(), claim.size(), &out), -1);
    // Other refusals return -1 too; the logged text shows that the claimed length was the reason
    // for this one.
    const std::string logged = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, nullptr);
    EXPECT_NE(logged.find("claims 2147483647 bytes"), std::string::npos) << logged;

    // A body at deflate's best ratio is still within reach.
    const Bytes zeros(1 << 20, 0);
    const Bytes dense = zlibBytes(zeros);
    const Bytes packed = fnzBytes("FNZ!", 0, 2, zeros.size(), dense);
    ASSERT_EQ(ZipUtils::inflateFNZBuffer(packed.data(), packed.size(), &out), static_cast<int>(zeros.size()));
    EXPECT_EQ(Bytes(out, out + zeros.size()), zeros);
    std::free(out);
}

}  // namespace
}  // namespace fern
