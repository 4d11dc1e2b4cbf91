/*
 * Exercises a growable array of reference-counted objects that is handled through free functions.
 * Each Item logs its id when destroyed, so the tests can see which release was the last one and in
 * what order objects went.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/FNArray.h"
#include "base/Ref.h"

using namespace fern;

namespace {

// Global because Item destructors write to it without knowing the fixture. SetUp clears it, as the
// previous TearDown may have added ids.
std::vector<int> g_destroyedIds;

class Item : public Ref {
public:
    explicit Item(int id) : id(id) {}
    ~Item() override { g_destroyedIds.push_back(id); }
    const int id;
};

class FNArrayTest : public ::testing::Test {
protected:
    void SetUp() override { g_destroyedIds.clear(); }
    // Also runs when a test has already freed the array: fnArrayFree sets the pointer to null and
    // accepts null.
    void TearDown() override { fnArrayFree(array); }

    // Items owned only by the array once appended.
    void appendOwned(std::initializer_list<int> ids) {
        for (int id : ids) {
            auto* item = new Item(id);
            fnArrayAppendObjectWithResize(array, item);
            // A new Item starts at count 1 and appending makes it 2, so this release leaves the
            // array as sole owner.
            item->release();
        }
    }
    std::vector<int> ids() const {
        std::vector<int> out;
        for (int64_t i = 0; i < array->count; ++i) out.push_back(static_cast<Item*>(array->objects[i])->id);
        return out;
    }

    fnArray* array = fnArrayNew(0);
};

TEST_F(FNArrayTest, NewArrayIsEmptyWithZeroCapacityMeaningSeven) {
    EXPECT_EQ(array->count, 0);
    EXPECT_EQ(array->capacity, 7);
    fnArray* sized = fnArrayNew(3);
    EXPECT_EQ(sized->capacity, 3);
    fnArrayFree(sized);
    EXPECT_EQ(sized, nullptr);
}

TEST_F(FNArrayTest, GrowsByDoublingOnlyWhenTheExtraDoesNotFit) {
    appendOwned({1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(array->capacity, 7);
    appendOwned({8});
    EXPECT_EQ(array->capacity, 14);
    // Count 8 plus 6 is exactly 14, so nothing grows. The next call needs 38, and doubling goes
    // 14, 28, 56.
    fnArrayEnsureExtraCapacity(array, 6);
    EXPECT_EQ(array->capacity, 14);
    fnArrayEnsureExtraCapacity(array, 30);
    EXPECT_EQ(array->capacity, 56);
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(FNArrayTest, AppendRetainsAndRemoveReleasesOnlyWhenAsked) {
    // Lives on the stack, so its count must not reach zero through release(). Removal without
    // release leaves it at 2, and the manual release brings it back to 1.
    Item kept(1);
    fnArrayAppendObject(array, &kept);
    EXPECT_EQ(kept.getReferenceCount(), 2u);
    fnArrayRemoveObject(array, &kept, false);
    EXPECT_EQ(kept.getReferenceCount(), 2u);
    EXPECT_EQ(array->count, 0);
    kept.release();

    appendOwned({2});
    Ref* owned = array->objects[0];
    fnArrayRemoveObject(array, owned);
    EXPECT_EQ(g_destroyedIds, std::vector<int>{2});
}

TEST_F(FNArrayTest, IndexOfFindsTheFirstOccurrenceAndRemovalClosesTheGap) {
    appendOwned({1, 2, 3});
    Ref* second = array->objects[1];
    fnArrayAppendObjectWithResize(array, second);
    EXPECT_EQ(fnArrayGetIndexOfObject(array, second), 1);
    Item absent(9);
    EXPECT_EQ(fnArrayGetIndexOfObject(array, &absent), -1);
    EXPECT_FALSE(fnArrayContainsObject(array, &absent));

    // The array is 1, 2, 3, 2 and only the first match goes. Item 2 survives through the reference
    // held for its last slot.
    fnArrayRemoveObject(array, second);
    EXPECT_EQ(ids(), (std::vector<int>{1, 3, 2}));
    EXPECT_TRUE(fnArrayContainsObject(array, second));
    fnArrayRemoveObjectAtIndex(array, 0);
    EXPECT_EQ(ids(), (std::vector<int>{3, 2}));
    EXPECT_EQ(g_destroyedIds, std::vector<int>{1});
}

TEST_F(FNArrayTest, AppendArrayRetainsEveryObjectIncludingFromItself) {
    appendOwned({1, 2});
    // Source and target are the same array, so just the two entries present at the start are
    // copied, each gaining a reference.
    fnArrayAppendArrayWithResize(array, array);
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(array->objects[0]->getReferenceCount(), 2u);

    fnArray* other = fnArrayNew(1);
    fnArrayAppendArrayWithResize(other, array);
    // Capacity doubles from 1 to 2 to 4 to fit four objects.
    EXPECT_EQ(other->capacity, 4);
    fnArrayFree(other);
    EXPECT_TRUE(g_destroyedIds.empty());
}

TEST_F(FNArrayTest, RemoveAllAndFreeReleaseFromTheLastToTheFirst) {
    appendOwned({1, 2, 3});
    fnArrayRemoveAllObjects(array);
    EXPECT_EQ(array->count, 0);
    EXPECT_EQ(g_destroyedIds, (std::vector<int>{3, 2, 1}));

    g_destroyedIds.clear();
    appendOwned({4, 5});
    fnArrayFree(array);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(g_destroyedIds, (std::vector<int>{5, 4}));
    fnArrayFree(array);
}

}  // namespace
