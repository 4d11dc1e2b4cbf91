/*
 * Checks how __Array grows, owns, removes, clones and visits its elements, by reading its raw data
 * fields and the reference counts. Objects made by create() are held by the current autorelease
 * pool, while a Plain made with new starts with one reference that the test must release. The
 * fixture zeroes the destruction counter before a test and clears the pool after it, so no test
 * counts another's objects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/DataVisitor.h"
#include "base/FNInteger.h"
#include "base/FNString.h"
#include "base/__Array.h"

using namespace fern;

namespace {

int g_plainDestroyed = 0;

// Adds nothing to Ref but a count of its destructions, and so stands for an element that cannot be
// cloned.
class Plain : public Ref {
public:
    ~Plain() override { ++g_plainDestroyed; }
};

void clearCurrentPool() {
    PoolManager::getInstance()->getCurrentPool()->clear();
}

class ArrayTest : public ::testing::Test {
protected:
    void SetUp() override { g_plainDestroyed = 0; }
    void TearDown() override { clearCurrentPool(); }
};

TEST_F(ArrayTest, HoldsSevenBeforeDoublingToFourteen) {
    __Array* array = __Array::create();
    for (int i = 0; i < 7; ++i) array->addObject(__Integer::create(i));
    EXPECT_EQ(array->data->capacity, 7);
    array->addObject(__Integer::create(7));
    EXPECT_EQ(array->data->capacity, 14);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<__Integer*>(array->data->objects[i])->getValue(), i);
    // A requested capacity of 0 becomes 7, while 3 is taken as it is.
    EXPECT_EQ(__Array::createWithCapacity(0)->data->capacity, 7);
    EXPECT_EQ(__Array::createWithCapacity(3)->data->capacity, 3);
}

TEST_F(ArrayTest, ListedObjectsAreRetainedInOrderUpToTheFirstNull) {
    __Integer* tag = __Integer::create(4);
    __Integer* button = __Integer::create(1);
    // The null ends the list, so the second tag is not added: tag has one reference from the pool
    // and one from the array, not three.
    __Array* pair = __Array::create(tag, button, nullptr, tag);
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(pair->data->count, 2);
    EXPECT_EQ(pair->data->objects[0], tag);
    EXPECT_EQ(pair->data->objects[1], button);
    EXPECT_EQ(tag->getReferenceCount(), 2u);
}

TEST_F(ArrayTest, ANullFirstObjectGivesNullAndThePoolStillClearsCleanly) {
    Plain* second = new Plain();
    EXPECT_EQ(__Array::create(nullptr, second, nullptr), nullptr);
    EXPECT_EQ(second->getReferenceCount(), 1u);
    // Clearing while second is still alive shows that the refused creation left nothing in the
    // pool that would release it.
    clearCurrentPool();
    second->release();
    EXPECT_EQ(g_plainDestroyed, 1);
}

TEST_F(ArrayTest, RemoveObjectTakesOnlyTheFirstOccurrence) {
    __Integer* one = __Integer::create(1);
    __Integer* two = __Integer::create(2);
    __Array* array = __Array::create(one, two, one, nullptr);
    array->removeObject(one);
    ASSERT_EQ(array->data->count, 2);
    EXPECT_EQ(array->data->objects[0], two);
    EXPECT_EQ(array->data->objects[1], one);
    // It had three references, the pool's and two slots'; removing one slot leaves two.
    EXPECT_EQ(one->getReferenceCount(), 2u);
}

TEST_F(ArrayTest, ElementsLiveWhileAnyArrayHoldsThem) {
    // The array ends up as sole owner: new gives 1, adding makes 2, release returns to 1.
    auto addOwned = [](__Array* array) {
        auto* plain = new Plain();
        array->addObject(plain);
        plain->release();
    };
    __Array* array = __Array::create();
    // Keeps this array alive when the pool is cleared below.
    array->retain();
    for (int i = 0; i < 3; ++i) addOwned(array);
    // Three elements go into room for one, so this array must grow. Only the pool holds it, so it
    // dies at the clear, yet the first array keeps the elements alive.
    __Array::createWithCapacity(1)->addObjectsFromArray(array);
    clearCurrentPool();
    EXPECT_EQ(g_plainDestroyed, 0);
    array->removeAllObjects();
    EXPECT_EQ(g_plainDestroyed, 3);
    addOwned(array);
    array->release();
    EXPECT_EQ(g_plainDestroyed, 4);
}

TEST_F(ArrayTest, CloneCopiesOnlyClonableElements) {
    __Integer* number = __Integer::create(5);
    Plain* plain = new Plain();
    __Array* array = __Array::create(plain, number, __String::create("s"), nullptr);
    plain->release();

    __Array* copy = array->clone();
    // Plain is skipped, so the number moves from index 1 to 0.
    ASSERT_EQ(copy->data->count, 2);
    auto* clonedNumber = dynamic_cast<__Integer*>(copy->data->objects[0]);
    ASSERT_NE(clonedNumber, nullptr);
    EXPECT_NE(clonedNumber, number);
    EXPECT_EQ(clonedNumber->getValue(), 5);
    EXPECT_TRUE(__String::create("s")->isEqual(copy->data->objects[1]));
    // The capacity follows the source's three elements, not the two clones; an empty source gives
    // 1.
    EXPECT_EQ(copy->data->capacity, 3);
    EXPECT_EQ(__Array::create()->clone()->data->capacity, 1);
}

TEST_F(ArrayTest, EachObjectHandsItselfToTheMatchingVisit) {
    struct Recorder : DataVisitor {
        std::vector<std::string> seen;
        void visit(const __Integer* value) override {
            seen.push_back("int " + std::to_string(value->getValue()));
        }
        void visit(const __String* value) override {
            seen.push_back(std::string("string ") + value->getCString());
        }
        void visit(const __Array* value) override {
            seen.push_back("array " + std::to_string(value->data->count));
        }
    } recorder;
    __Integer::create(1)->acceptVisitor(recorder);
    __String::create("t")->acceptVisitor(recorder);
    __Array::create()->acceptVisitor(recorder);
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"int 1", "string t", "array 0"}));
}

}  // namespace
