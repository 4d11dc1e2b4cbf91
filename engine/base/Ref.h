#pragma once

#include <cstdint>

namespace fern {

// Base of every engine object: lives by reference counting. A new object starts with a count of 1.
class Ref {
public:
    virtual ~Ref();

    void retain();
    // Destroys the object when the count reaches 0. Releasing more often than retaining is a caller error.
    void release();
    // Hands one pending release to the current autorelease pool; the count is unchanged.
    Ref* autorelease();

    unsigned int getReferenceCount() const { return _referenceCount; }
    unsigned int getObjectId() const { return _id; }

protected:
    Ref();

private:
    unsigned int _referenceCount = 1;
    unsigned int _id;

public:
    // Only a script engine binds script objects; none is installed in this system.
    int _scriptHandleId = 0;
    void* _scriptObject = nullptr;
};

// Points `field` at `value`, retaining the new object before releasing the old one; either may be null.
template <class T>
void assignRetained(T*& field, T* value) {
    if (value) value->retain();
    if (field) field->release();
    field = value;
}

// Objects that can make an equal copy of themselves; the copy is autoreleased.
class Clonable {
public:
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

}  // namespace fern
