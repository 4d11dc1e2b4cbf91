// The heap tests skip where a sanitizer's allocator stands in for the C library's. Whether one does is
// seen here in programs linked with each sanitizer, by each compiler the project builds with.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "scripts/ScriptRun.h"
#include "support/TemporaryFolder.h"

namespace {

using fern_test::kSourceDir;

using fern_test::runScript;

}  // namespace

TEST(SanitizerHeap, EverySanitizerWhoseAllocatorReplacesTheCLibrarysIsSeen) {
    constexpr int kSeen = 10;
    constexpr int kNotSeen = 20;
    fern_test::TemporaryFolder folder;
    const std::string probe = folder.write("probe.cpp",
                                           "#include \"support/SanitizerHeap.h\"\nint main() { return "
                                           "fern_test::sanitizerHeap() ? 10 : 20; }\n");
    const struct {
        const char* compiler;
        const char* sanitizer;  // nothing: the C library's allocator
        bool seen;
        // HWASan builds and runs only where the kernel and the linker take tagged addresses.
        bool mayNotRunHere;
    } cases[] = {
        {"g++", nullptr, false, false},      {"g++", "leak", true, false},
        {"g++", "address", true, false},     {"g++", "undefined", false, false},
        {"clang++", nullptr, false, false},  {"clang++", "leak", true, false},
        {"clang++", "address", true, false}, {"clang++", "memory", true, false},
        {"clang++", "thread", true, false},  {"clang++", "hwaddress", true, true},
    };
    for (const auto& c : cases) {
        const std::string name =
            std::string(c.compiler) + " " + (c.sanitizer ? c.sanitizer : "without a sanitizer");
        SCOPED_TRACE(name);
        // Built as the tests are, compiled and linked with the sanitizer.
        const std::string program = folder.file("probe");
        const std::string flag = c.sanitizer ? std::string(" -fsanitize=") + c.sanitizer : "";
        const int linked = runScript(std::string(c.compiler) + flag + " -std=c++17 -I'" + kSourceDir +
                                     "/tests' -o '" + program + "' '" + probe + "'")
                               .status;
        const int status = linked == 0 ? runScript("'" + program + "'").status : -1;
        if (c.mayNotRunHere && status != kSeen && status != kNotSeen) {
            std::printf("%s does not run on this machine\n", name.c_str());
            continue;
        }
        ASSERT_EQ(linked, 0);
        EXPECT_EQ(status, c.seen ? kSeen : kNotSeen);
    }
}
