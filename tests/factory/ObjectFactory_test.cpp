/*
 * Registers creators under names and tells from the object made which creator ran. Constructing a
 * TypeInfo from a name and a function is enough to register it. The registry is one instance
 * shared by these tests and a name once taken stays taken, so each test uses names of its own.
 */
#include <gtest/gtest.h>

#include "base/ObjectFactory.h"
#include "base/Ref.h"

using namespace fern;

namespace {

class Made : public Ref {
public:
    explicit Made(int kind) : kind(kind) {}
    int kind;
};

Ref* makeFirst() {
    return new Made(1);
}
Ref* makeSecond() {
    return new Made(2);
}

// Gives 0 when nothing was created, which no maker here uses as its kind. The cast holds only for
// names whose creator returns a Made.
int kindMadeBy(const std::string& name) {
    Ref* object = ObjectFactory::getInstance()->createObject(name);
    if (!object) return 0;
    int kind = static_cast<Made*>(object)->kind;
    object->release();
    return kind;
}

TEST(ObjectFactory, StaticRegistrationFromAWholeLinkedLibrarySurvives) {
    Ref* probe = ObjectFactory::getInstance()->createObject("RegisteredProbe");
    ASSERT_NE(probe, nullptr);
    probe->release();
}

TEST(ObjectFactory, FirstRegistrationOfANameWins) {
    ObjectFactory::TypeInfo first("TwiceRegistered", makeFirst);
    ObjectFactory::TypeInfo second("TwiceRegistered", makeSecond);
    EXPECT_EQ(kindMadeBy("TwiceRegistered"), 1);
}

TEST(ObjectFactory, RegistryKeepsItsOwnCopyOfTheRecord) {
    { ObjectFactory::TypeInfo scoped("Scoped", makeSecond); }
    EXPECT_EQ(kindMadeBy("Scoped"), 2);
}

TEST(ObjectFactory, CreateFunctorServesWhenThereIsNoPlainFunction) {
    ObjectFactory::TypeInfo record("Functor", nullptr);
    EXPECT_EQ(kindMadeBy("Functor"), 0);
    record._func = [] { return static_cast<Ref*>(new Made(3)); };
    ObjectFactory::getInstance()->registerType(record);
    EXPECT_EQ(kindMadeBy("Functor"), 0);  // the name was taken by the empty record

    // A copy under a free name carries the functor over, with the plain function still null.
    ObjectFactory::TypeInfo functorOnly(record);
    functorOnly._type = "FunctorOnly";
    ObjectFactory::getInstance()->registerType(functorOnly);
    EXPECT_EQ(kindMadeBy("FunctorOnly"), 3);
    EXPECT_EQ(kindMadeBy("Unknown"), 0);
}

}  // namespace
