/*
 * Checks base64 decoding into a caller's buffer and into allocated memory, including error counts
 * and printed messages.
 */
#include "base/Base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace fern {
namespace {

// Four characters decode to at most three bytes, so a buffer as long as the text is enough; it is
// then cut to the bytes written.
std::string decode(const std::string& text, int* errors) {
    std::string output(text.size(), '\0');
    unsigned int written = 0;
    *errors = base64Decode(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                           reinterpret_cast<unsigned char*>(&output[0]), &written);
    output.resize(written);
    return output;
}

TEST(Base64, DecodesGroupsAndPadding) {
    // Line breaks and spaces are skipped, and padding ends the decoding, so "TWFu=TWFu" gives one
    // group. Characters left over without padding are dropped without an error.
    struct Case {
        const char* input;
        const char* output;
    } cases[] = {
        {"TWFu", "Man"},   {"TWE=", "Ma"},       {"TQ==", "M"}, {"TWFu\r\nTWFu", "ManMan"}, {"TW Fu", "Man"},
        {"TWFuTQ", "Man"}, {"TWFu=TWFu", "Man"}, {"", ""},      {"/+/+", "\xff\xef\xfe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        int errors = -1;
        EXPECT_EQ(decode(c.input, &errors), c.output);
        EXPECT_EQ(errors, 0);
    }
}

TEST(Base64, ReportsAGroupMissingBits) {
    testing::internal::CaptureStderr();
    int errors = 0;
    // The lone T carries 6 bits and a byte needs 8, hence the 2 missing bits in the message.
    EXPECT_EQ(decode("TWFuT=", &errors), "Man");
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "base64Decode: encoding incomplete: at least 2 bits missing\n");
}

TEST(Base64, AllocatingDecodeFreesOnError) {
    const std::string good = "TWFuTWE=";
    unsigned char* out = nullptr;
    ASSERT_EQ(base64DecodeAlloc(reinterpret_cast<const unsigned char*>(good.data()), good.size(), &out), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), "ManMa");
    // The caller owns the result and frees it with free.
    std::free(out);

    const std::string bad = "T=";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(base64DecodeAlloc(reinterpret_cast<const unsigned char*>(bad.data()), bad.size(), &out), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Base64Utils: error decoding");
    // The pointer still held the freed block before the failed call, so null shows that the call
    // reset it.
    EXPECT_EQ(out, nullptr);
}

}  // namespace
}  // namespace fern
