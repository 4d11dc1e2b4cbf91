#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "scene/NamePattern.h"

using fern::NamePattern;

namespace fern {

void PrintTo(NamePattern::Match match, std::ostream* out) {
    *out << (match == NamePattern::Match::Yes  ? "Yes"
             : match == NamePattern::Match::No ? "No"
                                               : "OutOfBudget");
}

}  // namespace fern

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
        // A group set in an alternative given up is unset again.
        {"(?:(a)x|.)\\1", "aa", false},
        {"(?:(a)x|(.))\\2", "aa", true},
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
        "enemy[0-9", "(enemy",  "enemy)",     "*a", "a{2,1}",        "a{,2}",
        "a{1",       "[z-a]",   "[[:nope:]]", "\\", "(?<x>a)",       "a\\2",
        "(a\\1)",    "[\\d-z]", "[a-\\d]",    "^*", "a{2147483648}", "[\\1]",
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

// Parsing recurses once per level of parentheses: nesting past any use is refused.
TEST(NamePattern, ParenthesesNestedPastAnyUseAreRefused) {
    const std::string tooDeep[] = {
        std::string(100000, '(') + std::string(100000, ')'),
        std::string(50000, '(') + "?=" + std::string(50000, ')'),
    };
    for (const std::string& pattern : tooDeep) {
        NamePattern compiled;
        std::string error;
        EXPECT_FALSE(compiled.compile(pattern, error)) << pattern.substr(0, 40);
        EXPECT_FALSE(error.empty()) << pattern.substr(0, 40);
        EXPECT_FALSE(compiled.matches("")) << pattern.substr(0, 40);
    }
    EXPECT_TRUE(matches(std::string(100, '(') + "a" + std::string(100, ')'), "a"));
}

// A count is bounded by the work its rounds cost, not by its size: counts that are small alone multiply when
// nested, and a million rounds end at the budget, while any count its integer holds compiles.
TEST(NamePattern, NestedCountsCostWorkNotDepth) {
    struct Case {
        const char* pattern;
        std::string name;
        NamePattern::Match expected;
    };
    std::string pairs;
    for (int i = 0; i < 250; ++i) pairs += "ab";
    const Case cases[] = {
        {"(?:(?:){1000}){1000}", "", NamePattern::Match::OutOfBudget},
        {"(?:(?:a?){1000}){1000}", "", NamePattern::Match::OutOfBudget},
        {"(?:(?:(?:){100}){100}){100}", "", NamePattern::Match::OutOfBudget},
        {"(?:(?:a?){10}){20}", std::string(200, 'a'), NamePattern::Match::Yes},
        {"(?:ab){250}", pairs, NamePattern::Match::Yes},
        {"(?:ab){250}", pairs + "ab", NamePattern::Match::No},
        {"a{1000}", std::string(1000, 'a'), NamePattern::Match::Yes},
        {"a{1001}", std::string(1001, 'a'), NamePattern::Match::Yes},
        {"a{1001}", std::string(1000, 'a'), NamePattern::Match::No},
        {"(?:a){100000}", std::string(100000, 'a'), NamePattern::Match::Yes},
        {"(?:(?:a){1000}){1000}", std::string(1000000, 'a'), NamePattern::Match::Yes},
        {"a{2147483647}", "aaa", NamePattern::Match::No},
        {"a{0,2147483647}", std::string(5000, 'a'), NamePattern::Match::Yes},
        {"(?:){2147483647}", "", NamePattern::Match::OutOfBudget},
    };
    for (const Case& c : cases) {
        NamePattern pattern;
        std::string error;
        ASSERT_TRUE(pattern.compile(c.pattern, error)) << c.pattern << ": " << error;
        EXPECT_EQ(pattern.match(c.name), c.expected) << c.pattern;
    }
}

// The matcher keeps what it would come back to on the heap: a repeated group walks a name of any length
// the work allowed covers, a round or more of state for every byte.
TEST(NamePattern, RepeatedGroupsWalkLongNames) {
    const std::string as(100000, 'a');
    std::string mixed;
    for (int i = 0; i < 25000; ++i) mixed += "ab1c";
    struct Case {
        const char* pattern;
        const std::string& name;
        NamePattern::Match expected;
    };
    const Case cases[] = {
        {"(a|b)*", as, NamePattern::Match::Yes},
        {"(a)*", as, NamePattern::Match::Yes},
        {"(?:ab1c)*", mixed, NamePattern::Match::Yes},
        {"((a|b)|[\\dc])*", mixed, NamePattern::Match::Yes},
        {"(?:[ab]|[[:digit:]]|c)+", mixed, NamePattern::Match::Yes},
        {"(?:(a)(b)\\d(c))+", mixed, NamePattern::Match::Yes},
        {"(a|b)*?", as, NamePattern::Match::Yes},
        {"(?:a|b)+?$", as, NamePattern::Match::Yes},
        {"(?:(?=a)\\w)*", as, NamePattern::Match::Yes},
        {"(?:(?!d)\\w)*", mixed, NamePattern::Match::Yes},
        {"(a)\\1*", as, NamePattern::Match::Yes},
        {"((a)*)*", as, NamePattern::Match::Yes},
        {"(a{1,3})*", as, NamePattern::Match::Yes},
        {"(a|b)*c", as, NamePattern::Match::No},
        {"(a|b)*", as + "c", NamePattern::Match::No},
    };
    for (const Case& c : cases) {
        NamePattern pattern;
        std::string error;
        ASSERT_TRUE(pattern.compile(c.pattern, error)) << c.pattern << ": " << error;
        EXPECT_EQ(pattern.match(c.name), c.expected) << c.pattern;
    }
}

// Long names: anything that would backtrack past its work, or keep more than its state may hold, ends as no
// match, told apart from a plain miss.
TEST(NamePattern, AMatchThatRunsOutOfItsBudgetEndsAsNoMatch) {
    const std::string longName(100000, 'a');
    EXPECT_TRUE(matches(".*", longName));
    EXPECT_TRUE(matches("[[:alnum:]]+", longName));
    EXPECT_TRUE(matches("a.*?a", longName));
    NamePattern endsInB;
    std::string error;
    ASSERT_TRUE(endsInB.compile(".*b", error));
    EXPECT_EQ(endsInB.match(longName), NamePattern::Match::No);

    struct Case {
        std::string pattern;
        std::string name;
    };
    const Case cases[] = {
        // Every way to split the a's into rounds is tried before the missing b is noticed.
        {"(a*)*b", std::string(40, 'a')},
        {"(?:a|a)*b", std::string(40, 'a')},
        // A million ways: within a budget a hundred times larger this would end as a plain miss.
        {"(?:a|a)*b", std::string(20, 'a')},
        // Within the work allowed, but two million rounds of a group keep more than the state may hold.
        {"(a|b)*", std::string(2000000, 'a')},
    };
    for (const Case& c : cases) {
        NamePattern compiled;
        ASSERT_TRUE(compiled.compile(c.pattern, error)) << c.pattern << ": " << error;
        EXPECT_EQ(compiled.match(c.name), NamePattern::Match::OutOfBudget) << c.pattern;
        EXPECT_FALSE(compiled.matches(c.name)) << c.pattern;
        // The budget is the match's own: the next one starts afresh.
        EXPECT_EQ(compiled.match(c.name.substr(0, 2) + "c"), NamePattern::Match::No) << c.pattern;
    }
}

// Each byte a repeated class looks at is work: the lookahead walks the rest of the name again from every
// byte the lazy repeat moves on, and that ends at the budget (the match counts its work), not after the
// name's length squared.
TEST(NamePattern, WalksOverTheNameCountAgainstTheBudget) {
    NamePattern pattern;
    std::string error;
    ASSERT_TRUE(pattern.compile(".*?(?=.*)z", error)) << error;
    const std::string longName(100000, 'a');
    EXPECT_EQ(pattern.match(longName), NamePattern::Match::OutOfBudget);
    EXPECT_TRUE(pattern.matches(std::string(100, 'a') + "z"));
}

// The work a match may do grows with its name: a pattern that walks its name once and back matches a name
// of any length, while one that walks the rest of the name again from every byte still ends at the bound.
TEST(NamePattern, AnyNameCanBeWalkedAFewTimesButNotOnceFromEveryByte) {
    const std::string longName(300000, 'a');
    struct Case {
        const char* pattern;
        std::string name;
        NamePattern::Match expected;
    };
    const Case cases[] = {
        {".*", longName, NamePattern::Match::Yes},
        {"a.*", longName, NamePattern::Match::Yes},
        {".*a", longName, NamePattern::Match::Yes},
        {"[[:alnum:]]+", longName, NamePattern::Match::Yes},
        // Walked to its end and backed over to its start before the miss is known.
        {".*b", longName, NamePattern::Match::No},
        {"(.*)b", longName, NamePattern::Match::No},
        // Walked to its end and backed over to the b, then walked again: three times the name's length.
        {".*b.*a", "b" + longName, NamePattern::Match::Yes},
        {".*?(?=.*)z", std::string(100000, 'a'), NamePattern::Match::OutOfBudget},
        {".*?(?=.*)z", longName, NamePattern::Match::OutOfBudget},
        // Each split of the a's compares the rest against the first part again: the bytes a back reference
        // compares are work as well.
        {"(a*)\\1*b", longName, NamePattern::Match::OutOfBudget},
        {"(a*)\\1*b", std::string(1000000, 'a'), NamePattern::Match::OutOfBudget},
    };
    for (const Case& c : cases) {
        NamePattern pattern;
        std::string error;
        ASSERT_TRUE(pattern.compile(c.pattern, error)) << c.pattern << ": " << error;
        EXPECT_EQ(pattern.match(c.name), c.expected) << c.pattern << " over " << c.name.size() << " bytes";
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
