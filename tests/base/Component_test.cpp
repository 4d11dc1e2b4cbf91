/*
 * Checks how a container takes, updates and lets go of components for its owner node. Names are
 * the keys: adding, finding and removing go by name, and a name can be held once. Reference counts
 * show who keeps what alive, and a counting component records which hooks were called.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Component.h"
#include "base/ComponentContainer.h"
#include "scene/Node.h"

using namespace fern;

namespace {

// Besides counting calls, it records what can be seen only from inside a hook: the owner's
// reference count during an update, and the owner at the time of removal.
class CountingComponent : public Component {
public:
    explicit CountingComponent(const std::string& name) { setName(name); }

    void update(float delta) override {
        ++updates;
        ownerReferencesDuringUpdate = getOwner()->getReferenceCount();
        totalDelta += delta;
    }
    void onEnter() override { ++enters; }
    void onExit() override { ++exits; }
    void onAdd() override { ++adds; }
    void onRemove() override {
        ++removes;
        ownerWhenRemoved = getOwner();
    }

    int updates = 0, enters = 0, exits = 0, adds = 0, removes = 0;
    unsigned int ownerReferencesDuringUpdate = 0;
    float totalDelta = 0;
    Node* ownerWhenRemoved = nullptr;
};

class ComponentContainerTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Components are removed while the owner still exists, because onRemove asks for it. The
        // test then drops its own references.
        container.removeAll();
        owner->release();
        for (Component* c : {first, second}) c->release();
    }

    // The owner is declared before the container, whose initialiser uses it. Both components share
    // a name on purpose, to provoke the duplicate.
    Node* owner = new Node();
    ComponentContainer container{owner};
    CountingComponent* first = new CountingComponent("mover");
    CountingComponent* second = new CountingComponent("mover");
};

TEST(Component, StartsFreeEnabledAndUnnamed) {
    auto* component = new Component();
    EXPECT_TRUE(component->isEnabled());
    EXPECT_TRUE(component->getName().empty());
    EXPECT_EQ(component->getOwner(), nullptr);
    EXPECT_TRUE(component->init());
    EXPECT_TRUE(component->serialize(nullptr));
    component->update(0.1f);  // no script engine: nothing to report
    component->setEnabled(false);
    EXPECT_FALSE(component->isEnabled());
    component->release();
}

TEST_F(ComponentContainerTest, DuplicateNameIsRefusedWithoutRetaining) {
    EXPECT_TRUE(container.add(first));
    EXPECT_EQ(first->getOwner(), owner);
    EXPECT_EQ(first->adds, 1);
    // One reference is the test's and one the container's; the refused component below stays at 1.
    EXPECT_EQ(first->getReferenceCount(), 2u);

    EXPECT_FALSE(container.add(second));
    EXPECT_EQ(second->getOwner(), nullptr);
    EXPECT_EQ(second->adds, 0);
    EXPECT_EQ(second->getReferenceCount(), 1u);
    EXPECT_EQ(container.get("mover"), first);
    EXPECT_EQ(container.get("other"), nullptr);
}

TEST_F(ComponentContainerTest, RemovingByObjectRemovesWhateverHoldsItsName) {
    container.add(first);
    // The second component was never added. Its name is looked up, so the first one is removed.
    EXPECT_TRUE(container.remove(second));
    EXPECT_EQ(first->removes, 1);
    EXPECT_EQ(first->ownerWhenRemoved, owner);  // told before it is let go
    EXPECT_EQ(first->getOwner(), nullptr);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->removes, 0);
    EXPECT_FALSE(container.remove(std::string("mover")));
    EXPECT_TRUE(container.isEmpty());
}

TEST_F(ComponentContainerTest, VisitUpdatesEveryComponentWhileHoldingTheOwner) {
    // Without a name of its own the second component would be refused.
    second->setName("spinner");
    container.add(first);
    container.add(second);
    for (int frame = 0; frame < 3; ++frame) container.visit(0.5f);
    EXPECT_EQ(first->updates, 3);
    EXPECT_EQ(second->updates, 3);
    EXPECT_FLOAT_EQ(first->totalDelta, 1.5f);
    // The container retains the owner during the visit, so an update that releases the node cannot
    // destroy it midway. The count is 2 inside and 1 again afterwards.
    EXPECT_EQ(first->ownerReferencesDuringUpdate, 2u);
    EXPECT_EQ(owner->getReferenceCount(), 1u);

    container.onEnter();
    container.onExit();
    EXPECT_EQ(second->enters, 1);
    EXPECT_EQ(second->exits, 1);

    container.removeAll();
    EXPECT_TRUE(container.isEmpty());
    for (CountingComponent* c : {first, second}) {
        EXPECT_EQ(c->removes, 1);
        EXPECT_EQ(c->getOwner(), nullptr);
        EXPECT_EQ(c->getReferenceCount(), 1u);
    }
    // Visiting an empty container calls nothing, so the count stays at 3.
    container.visit(0.5f);
    EXPECT_EQ(first->updates, 3);
}

}  // namespace
