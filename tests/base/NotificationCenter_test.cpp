/*
 * Drives the shared notification centre through posts and checks which listeners hear them. Each
 * Listener logs the sender pointer it is handed, and the tests compare those logs after every
 * post. The cases cover sender matching, repeated registration, null targets and registrations
 * changed while a post is being delivered. The centre is one instance shared by all tests, so what
 * a test registers must be taken out again before the next one starts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/NotificationCenter.h"

using namespace fern;

namespace {

class Sender : public Ref {};

class Listener : public Ref {
public:
    void onNote(Ref* sender) {
        // Logged before the hook runs, so the call counts even when the hook removes this
        // listener.
        received.push_back(sender);
        if (whenCalled) whenCalled();
    }
    std::vector<Ref*> received;
    std::function<void()> whenCalled;
};

// The centre stores selectors as members of the base type; after this cast the pointer may only be
// called on a Listener.
const NotificationSelector kOnNote = static_cast<NotificationSelector>(&Listener::onNote);

class NotificationCenterTest : public ::testing::Test {
protected:
    // One removeObserver call takes out one registration. No listener here holds more than two at
    // once, so three rounds are enough, and the surplus calls must do nothing.
    void TearDown() override {
        // The centre outlives the test: drop every registration of this test's listeners.
        for (Listener* listener : {&a, &b, &any})
            for (int registration = 0; registration < 3; ++registration)
                center->removeObserver(listener, "note");
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    __NotificationCenter* center = __NotificationCenter::getInstance();
    Sender senderA, senderB;
    Listener a, b, any;
};

TEST_F(NotificationCenterTest, SendersMatchWhenEqualOrEitherIsNull) {
    center->addObserver(&a, kOnNote, "note", &senderA);
    center->addObserver(&b, kOnNote, "note", &senderB);
    center->addObserver(&any, kOnNote, "note", nullptr);

    center->postNotification("note", &senderA);
    EXPECT_EQ(a.received, std::vector<Ref*>{&senderA});
    EXPECT_TRUE(b.received.empty());
    EXPECT_EQ(any.received, std::vector<Ref*>{&senderA});

    // A null post reaches everyone; each gets its own registered sender.
    center->postNotification("note", nullptr);
    EXPECT_EQ(a.received, (std::vector<Ref*>{&senderA, &senderA}));
    EXPECT_EQ(b.received, std::vector<Ref*>{&senderB});
    EXPECT_EQ(any.received, (std::vector<Ref*>{&senderA, nullptr}));

    // Names match as a whole: "not" is a prefix of "note" and still reaches nobody, so b stays at
    // one call.
    center->postNotification("other", nullptr);
    center->postNotification("not", nullptr);
    EXPECT_EQ(b.received.size(), 1u);
}

TEST_F(NotificationCenterTest, RegistersOncePerTargetNameAndExactSender) {
    center->addObserver(&a, kOnNote, "note", &senderA);
    center->addObserver(&a, kOnNote, "note", &senderA);
    center->postNotification("note", &senderA);
    EXPECT_EQ(a.received.size(), 1u);

    // A null sender matches any sender when posting, but not here: the entry for senderA does not
    // count as one for null. The next line therefore adds a second entry, and the post calls a
    // twice, 1 + 2 = 3.
    EXPECT_FALSE(center->observerExisted(&a, "note", nullptr));
    center->addObserver(&a, kOnNote, "note", nullptr);
    center->postNotification("note", &senderA);
    EXPECT_EQ(a.received.size(), 3u);

    // Removal ignores the sender and takes the first registration.
    center->removeObserver(&a, "note");
    EXPECT_FALSE(center->observerExisted(&a, "note", &senderA));
    EXPECT_TRUE(center->observerExisted(&a, "note", nullptr));
}

TEST_F(NotificationCenterTest, ChangesDuringDeliveryTakeEffectFromTheNextPost) {
    center->addObserver(&a, kOnNote, "note", nullptr);
    center->addObserver(&b, kOnNote, "note", nullptr);
    // a runs first, so both changes are made while b is still waiting for the same post; b must
    // not be skipped and any must not be called early.
    a.whenCalled = [&] {
        center->removeObserver(&a, "note");
        center->addObserver(&any, kOnNote, "note", nullptr);
    };
    // The removed observer's last reference is the delivery's own.
    PoolManager::getInstance()->getCurrentPool()->clear();

    center->postNotification("note", &senderA);
    EXPECT_EQ(a.received.size(), 1u);
    EXPECT_EQ(b.received.size(), 1u);
    EXPECT_TRUE(any.received.empty());

    PoolManager::getInstance()->getCurrentPool()->clear();
    center->postNotification("note", &senderA);
    EXPECT_EQ(a.received.size(), 1u);
    EXPECT_EQ(b.received.size(), 2u);
    EXPECT_EQ(any.received.size(), 1u);
}

TEST_F(NotificationCenterTest, AnObserverWithANullTargetIsSkipped) {
    center->addObserver(nullptr, kOnNote, "note", nullptr);
    center->postNotification("note", &senderA);
    // TearDown covers a, b and any only, so the entry with the null target has to be removed here.
    center->removeObserver(nullptr, "note");
    EXPECT_FALSE(center->observerExisted(nullptr, "note", nullptr));
}

}  // namespace
