#include <gtest/gtest.h>

#include <string>

#include "scene/NamePattern.h"

using fern::NamePattern;

namespace {

bool matches(const std::string& pattern, const std::string& name) {
    NamePattern compiled;
    std::string error;
    EXPECT_TRUE(compiled.compile(pattern, error)) << pattern << ": " << error;
    return compiled.matches(name);
}

TEST(NamePattern, MatchesWholeNamesInTheExpressionGrammar) {
    struct Case {
        const char* pattern;
        const char* name;
        bool expected;
    };
    const Case cases[] = {
        {"enemy[0-9]", "enemy7", true},
        {"enemy[0-9]", "enemy77", false},
        {"enemy", "enemy1", false},
        {"", "", true},
        {"", "a", false},
        // A whole-name match backtracks into alternatives and counts that a search would have taken.
        {"a|ab", "ab", true},
        {"(a|ab)(c|bcd)", "abcd", true},
        {"a+?b", "aaab", true},
        {"(a*)*b", "aaab", true},
        {"(a*)+", "", true},
        {"a{2}", "aa", true},
        {"a{2,3}", "aaaa", false},
        {"a{2,}", "aaaa", true},
        {"a{0}", "", true},
        // Bytes, not characters: a two-byte letter is two of anything.
        {"..", "\xc3\xa9", true},
        {".", "\n", false},
        {"[^]", "\n", true},
        {"[]", "a", false},
        {"[[:alnum:]]+", "ab12", true},
        {"[[:alnum:]]+", "a_b", false},
        {"[[:ALPHA:][:digit:]]+", "a1", true},
        {"\\w+", "a_b", true},
        {"\\d\\D\\s\\S", "1a b", true},
        {"[\\d-]+", "1-2", true},
        {"[a-c-e]", "-", true},
        {"[a-c-e]", "d", false},
        {"[a-]", "-", true},
        {"[\\]]", "]", true},
        {"\\.", ".", true},
        {"\\.", "a", false},
        {"\\x41\\u0062", "Ab", true},
        {"(\\w)\\1", "aa", true},
        {"(\\w)\\1", "ab", false},
        {"(?=a)\\w+", "abc", true},
        {"(?!a)\\w+", "abc", false},
        {"\\bab\\B.", "abc", true},
        {"^a$", "a", true},
        {"a^", "a", false},
        {"}]", "}]", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matches(c.pattern, c.name), c.expected) << c.pattern << " ~ " << c.name;
}

TEST(NamePattern, InvalidExpressionIsRefusedWithAReasonAndMatchesNothing) {
    const char* const invalid[] = {
        "enemy[0-9", "(enemy",  "enemy)", "*a",     "a{2,1}",  "a{,2}",   "a{1", "[z-a]",   "[[:nope:]]",
        "\\",        "(?<x>a)", "a\\2",   "(a\\1)", "[\\d-z]", "[a-\\d]", "^*",  "a{1001}", "[\\1]",
    };
    for (const char* pattern : invalid) {
        NamePattern compiled;
        std::string error;
        EXPECT_FALSE(compiled.compile(pattern, error)) << pattern;
        EXPECT_FALSE(error.empty()) << pattern;
        EXPECT_FALSE(compiled.matches("")) << pattern;
        EXPECT_FALSE(compiled.matches("a")) << pattern;
    }
}

TEST(NamePattern, CompilingAgainReplacesTheExpression) {
    NamePattern pattern;
    std::string error;
    ASSERT_TRUE(pattern.compile("a+", error));
    EXPECT_TRUE(pattern.matches("aa"));
    EXPECT_FALSE(pattern.compile("(", error));
    EXPECT_FALSE(pattern.matches("aa"));
    ASSERT_TRUE(pattern.compile("b", error));
    EXPECT_TRUE(pattern.matches("b"));
    EXPECT_FALSE(pattern.matches("aa"));
}

}  // namespace
