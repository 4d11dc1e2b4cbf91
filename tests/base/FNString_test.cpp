/*
 * Checks formatting, number reading, comparison and cloning of string objects. The strings made
 * here belong to the current autorelease pool, so the fixture clears it after each test, and a
 * pointer kept past a clear needs its own retain.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/AutoreleasePool.h"
#include "base/FNInteger.h"
#include "base/FNString.h"

using namespace fern;

namespace {

class FNStringTest : public ::testing::Test {
protected:
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(FNStringTest, FormatsPrintfStyle) {
    __String* text = __String::createWithFormat("vDayTaskIndex%d %s %.2f", 3, "ok", 1.5);
    EXPECT_STREQ(text->getCString(), "vDayTaskIndex3 ok 1.50");
    EXPECT_EQ(text->getReferenceCount(), 1u);
    EXPECT_EQ(stringFormat("<Layer | Tag = %d>", -1), "<Layer | Tag = -1>");
}

TEST_F(FNStringTest, FormattingCutsAt102399Bytes) {
    std::string longText(200000, 'y');
    // Longer results are cut without an error, in both the string object and stringFormat.
    EXPECT_EQ(std::string(__String::createWithFormat("%s", longText.c_str())->getCString()),
              std::string(102399, 'y'));
    EXPECT_EQ(stringFormat("%s", longText.c_str()), std::string(102399, 'y'));
}

TEST_F(FNStringTest, IntValueReadsTheLeadingNumber) {
    // Leading spaces are skipped and reading stops at the first non-digit; text without a number
    // gives 0.
    const std::pair<const char*, int> cases[] = {{"12abc", 12}, {"", 0}, {"-7", -7}, {"abc", 0}, {" 42", 42}};
    for (auto& [text, value] : cases) EXPECT_EQ(__String::create(text)->intValue(), value) << text;
}

TEST_F(FNStringTest, IsEqualOnlyForAStringWithTheSameBytes) {
    __String* text = __String::create("1");
    EXPECT_TRUE(text->isEqual(__String::create("1")));
    EXPECT_FALSE(text->isEqual(__String::create("1 ")));
    // The type counts too: an integer object holding 1 does not equal the text "1".
    EXPECT_FALSE(text->isEqual(__Integer::create(1)));
    EXPECT_FALSE(text->isEqual(nullptr));
}

TEST_F(FNStringTest, CloneIsANewAutoreleasedStringWithTheSameText) {
    __String* text = __String::create("path");
    __String* copy = text->clone();
    EXPECT_NE(copy, text);
    EXPECT_TRUE(copy->isEqual(text));
    EXPECT_EQ(copy->getReferenceCount(), 1u);
    // Raises the count to 2, so clearing the pool leaves 1 and the copy stays usable until the
    // release below.
    copy->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(copy->getReferenceCount(), 1u);
    copy->release();
}

}  // namespace
