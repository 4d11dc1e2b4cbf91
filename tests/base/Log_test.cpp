#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>

#include "base/Log.h"

using namespace fern;

namespace {

// Formats are passed through a variable so that odd ones (an empty format) compile warning-free.
using Logger = void (*)(const char*, ...);

std::string captured(const std::function<void()>& write) {
    testing::internal::CaptureStdout();
    write();
    return testing::internal::GetCapturedStdout();
}

TEST(Log, WritesTheTextAndOneNewline) {
    struct Case {
        const char* format;
        const char* argument;
        std::string expected;
    };
    const Case cases[] = {
        {"abc", nullptr, "abc\n"},
        {"", nullptr, "\n"},
        {"OpenGL error %s\n", "0x0500", "OpenGL error 0x0500\n\n"},
        {"%s", "100%", "100%\n"},
    };
    for (Logger logger : {static_cast<Logger>(log), static_cast<Logger>(logMessage)}) {
        for (const Case& c : cases) {
            const char* format = c.format;
            EXPECT_EQ(captured([&] { logger(format, c.argument); }), c.expected) << "format: " << c.format;
        }
    }
}

TEST(Log, CutsLongTextAt16380Characters) {
    std::string longText(20000, 'x');
    std::string out = captured([&] { log("%s", longText.c_str()); });
    EXPECT_EQ(out, std::string(16380, 'x') + "\n");
}

TEST(Log, AZeroByteEndsTheLine) {
    EXPECT_EQ(captured([] { log("%c", 0); }), "\n");
    EXPECT_EQ(captured([] { log("ab%ccd", 0); }), "ab\n");
}

TEST(Log, AMessageThatNeverFormatsIsDroppedAndTheCallReturns) {
    // A wide character with no multibyte form is an error on every attempt, whatever the buffer size.
    const wchar_t unencodable[] = {static_cast<wchar_t>(0x7FFFFFFF), 0};
    EXPECT_EQ(captured([&] { log("before %ls after", unencodable); }), "");
    EXPECT_EQ(captured([] { log("%d", 7); }), "7\n");
}

}  // namespace
