/*
 * Runs host::printable over a table of texts, limits and expected results.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/app/Log.h"

// Log lines show text from outside as it reads, Chinese included, and never a control character.
TEST(Log, PrintableTextKeepsUtf8AndReplacesControlsAndBrokenBytes) {
    // The limit counts characters, not bytes: four Chinese characters cut at 2 keep two whole
    // ones. Broken sequences give one ? for each byte, but the well-formed two-byte control C2 85
    // gives a single one.
    const struct {
        std::string text;
        size_t limit;
        std::string printed;
    } cases[] = {
        {"横幅广告 ad", 80, "横幅广告 ad"},
        {"ü€😀", 80, "ü€😀"},
        {"a\nb\tc\x7f\x1b[31m", 80, "a?b?c??[31m"},
        {"\xc2\x85next-line \xc2\xa0nbsp", 80, "?next-line \xc2\xa0nbsp"},
        {"cut \xe6\xa8", 80, "cut ??"},
        {"\xff\xfe\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80", 80, "???????????"},
        {std::string("nul\0byte", 8), 80, "nul?byte"},
        {"横幅广告", 2, "横幅..."},
        {"abcdef", 3, "abc..."},
        {"abc", 3, "abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(host::printable(c.text, c.limit), c.printed) << c.text;
}
