/*
 * Pins down reference counting: when an object made with new dies, and who holds a reference until
 * then. Tracked counts destructor runs and can run a callback while it dies, which lets a test
 * look at a pool or container in the middle of a release. The cases go from the autorelease pool
 * through createWith to the retaining Vector and Map. All of them share one destruction counter
 * and the current pool, so the fixture resets both before each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/AutoreleasePool.h"
#include "base/Map.h"
#include "base/Ref.h"
#include "base/Vector.h"

using namespace fern;

namespace {

// Destructor runs of Tracked since the last reset; an object still alive, or still waiting in the
// pool, is not in it.
int g_destroyed = 0;

class Tracked : public Ref {
public:
    explicit Tracked(std::function<void()> onDestroy = nullptr) : _onDestroy(std::move(onDestroy)) {}
    ~Tracked() override {
        ++g_destroyed;
        if (_onDestroy) _onDestroy();
    }

private:
    std::function<void()> _onDestroy;
};

void clearPool() {
    PoolManager::getInstance()->getCurrentPool()->clear();
}

class RefTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clear first, then zero: leftovers of an earlier test die here, and the other order would
        // count them in this one.
        clearPool();
        g_destroyed = 0;
    }
};

}  // namespace

TEST_F(RefTest, UnretainedAutoreleasedObjectDiesAtClear) {
    auto* kept = new Tracked();
    auto* dropped = new Tracked();
    kept->autorelease();
    dropped->autorelease();
    kept->retain();
    // One reference from new and one from retain. autorelease leaves the count alone and only owes
    // a release at the next clear.
    EXPECT_EQ(kept->getReferenceCount(), 2u);

    clearPool();
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(g_destroyed, 2);
}

TEST_F(RefTest, DoubleAutoreleaseLosesTwoReferences) {
    auto* object = new Tracked();
    object->retain();
    object->retain();
    object->autorelease();
    object->autorelease();
    // The pool keeps one entry per autorelease call, not per object, so the clear releases twice:
    // 3 - 2 = 1.
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool()->getPendingCount(), 2u);
    clearPool();
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
    EXPECT_EQ(g_destroyed, 1);
}

TEST_F(RefTest, ObjectAutoreleasedByDestructorDuringClearSurvivesUntilNextClear) {
    auto* late = new Tracked();
    // Runs inside the clear that destroys first. The new entry must wait for the next clear: late
    // keeps its count of 1 and is the single pending entry afterwards.
    auto* first = new Tracked([late] { late->autorelease(); });
    first->autorelease();

    clearPool();
    EXPECT_EQ(g_destroyed, 1);  // only `first`
    EXPECT_EQ(late->getReferenceCount(), 1u);
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool()->getPendingCount(), 1u);

    clearPool();
    EXPECT_EQ(g_destroyed, 2);
}

// The factory body: a ready object is autoreleased, a refused one deleted, and without an object init is
// not called.
TEST_F(RefTest, CreateWithAutoreleasesReadyObjectsAndDeletesRefusedOnes) {
    // Static because the member functions of a local class cannot use the automatic variables of
    // the enclosing function.
    static int inits;
    struct Probe : Tracked {
        explicit Probe(bool answer) : _answer(answer) {}
        bool init() {
            ++inits;
            return _answer;
        }
        bool _answer;
    };
    struct Case {
        const char* name;
        std::function<Probe*()> create;
        bool made;
        int inits;
        int deleted;
    };
    // In the last row the probe would refuse, yet the object is made: without an initialiser
    // nobody asks it, so inits stays 0.
    const Case cases[] = {
        {"ready", [] { return createWith(new Probe(true), [](Probe* probe) { return probe->init(); }); },
         true, 1, 0},
        {"refused", [] { return createWith(new Probe(false), [](Probe* probe) { return probe->init(); }); },
         false, 1, 1},
        {"an operation, ready", [] { return createWith(new Probe(true), &Probe::init); }, true, 1, 0},
        {"an operation, refused", [] { return createWith(new Probe(false), &Probe::init); }, false, 1, 1},
        {"no object", [] { return createWith<Probe>(nullptr, &Probe::init); }, false, 0, 0},
        {"nothing to initialise", [] { return createWith(new Probe(false)); }, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Destroys the object made by the previous case, which is why the counter is zeroed only
        // afterwards.
        clearPool();
        g_destroyed = 0;
        inits = 0;
        Probe* object = c.create();
        EXPECT_EQ(object != nullptr, c.made);
        EXPECT_EQ(inits, c.inits);
        // A refused object is gone as soon as createWith returns, without waiting for a clear.
        EXPECT_EQ(g_destroyed, c.deleted);
        EXPECT_EQ(PoolManager::getInstance()->getCurrentPool()->getPendingCount(), c.made ? 1u : 0u);
        if (object) {
            // This one reference is the pool's to give back; a caller that wants to keep the
            // object must retain it.
            EXPECT_EQ(object->getReferenceCount(), 1u);
        }
    }
    clearPool();
}

TEST_F(RefTest, ObjectIdsAreUniqueAndIncreasing) {
    Tracked a;
    Tracked b;
    EXPECT_GT(a.getObjectId(), 0u);
    // The difference is exactly 1 because no other Ref is created between the two.
    EXPECT_EQ(b.getObjectId(), a.getObjectId() + 1);
}

TEST_F(RefTest, PoolManagerHasOneNamedPool) {
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool()->getName(), "fern autorelease pool");
}

TEST_F(RefTest, DestroyingPoolManagerCarriesOutPendingReleases) {
    (new Tracked())->autorelease();
    // Destroying the manager releases what is pending, and the next getInstance still yields a
    // usable, empty pool.
    PoolManager::destroyInstance();
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool()->getPendingCount(), 0u);
}

TEST_F(RefTest, VectorRetainsAndReleases) {
    auto* a = new Tracked();
    auto* b = new Tracked();
    {
        // The argument reserves room and adds no elements, so the first pushBack lands in slot 0.
        Vector<Tracked*> v(15);
        EXPECT_GE(v.capacity(), 15u);
        v.pushBack(a);
        v.pushBack(b);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        // a leaves slot 0 and drops from 2 to 1; b now fills both slots and holds one reference
        // for each, 2 + 1 = 3. The copy below retains both slots again, giving 5.
        v.replace(0, b);
        EXPECT_EQ(a->getReferenceCount(), 1u);
        EXPECT_EQ(b->getReferenceCount(), 3u);
        Vector<Tracked*> copy = v;
        EXPECT_EQ(b->getReferenceCount(), 5u);
        Vector<Tracked*>& same = copy;
        copy = same;  // self-assignment keeps what it holds
        EXPECT_EQ(b->getReferenceCount(), 5u);
    }
    // Both vectors are gone, each giving back two references: 5 - 4 = 1, the one from new.
    EXPECT_EQ(b->getReferenceCount(), 1u);
    a->release();
    b->release();
    EXPECT_EQ(g_destroyed, 2);
}

TEST_F(RefTest, VectorEraseDestroysSoleOwnedElementBeforeClosingTheGap) {
    Vector<Tracked*> v;
    auto* second = new Tracked();
    std::string seenSize;
    auto* first = new Tracked([&] { seenSize = std::to_string(v.size()); });
    v.pushBack(first);
    v.pushBack(second);
    // From here the vector holds the only reference to each element, so erasing first destroys it
    // and runs its callback.
    first->release();
    second->release();

    v.erase(0);
    EXPECT_EQ(seenSize, "2");  // released while still in its slot
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v.at(0), second);
}

TEST_F(RefTest, MapInsertOfSameObjectKeepsItAlive) {
    Map<std::string, Tracked*> map;
    auto* object = new Tracked();
    map.insert("k", object);
    object->release();
    EXPECT_EQ(object->getReferenceCount(), 1u);

    // The map's own reference is the only one left. Releasing the old value before retaining the
    // new one would destroy the object being inserted.
    map.insert("k", object);
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_EQ(map.at("k"), object);

    EXPECT_EQ(map.erase("missing"), 0u);
    EXPECT_EQ(map.erase("k"), 1u);
    EXPECT_EQ(g_destroyed, 1);
}

TEST_F(RefTest, MapSelfAssignmentKeepsValuesAndClearDetachesBeforeReleasing) {
    Map<std::string, Tracked*> map;
    std::string seenSize;
    auto* object = new Tracked([&] { seenSize = std::to_string(map.size()); });
    map.insert("k", object);
    object->release();

    Map<std::string, Tracked*>& alias = map;
    // Emptying the target before copying would drop the only reference to the object and leave
    // nothing to copy.
    map = alias;
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_EQ(map.at("k"), object);

    map.clear();
    EXPECT_EQ(seenSize, "0");  // the dying value sees an already emptied map
    EXPECT_EQ(g_destroyed, 1);
}
