#pragma once

#include <cstdint>
#include <type_traits>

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

// The body every `create` factory shares. `object` comes from `new (std::nothrow)` (null when memory ran
// out); `init` is a callable taking it, or a pointer to one of its operations taking nothing, and answers
// whether the object is ready. A ready object is autoreleased and returned; otherwise it is deleted and
// the result is null.
template <class T, class Init>
T* createWith(T* object, Init&& init) {
    if (!object) return nullptr;
    bool ready;
    if constexpr (std::is_member_function_pointer_v<std::decay_t<Init>>) {
        ready = (object->*init)();
    } else {
        ready = init(object);
    }
    if (!ready) {
        delete static_cast<Ref*>(object);
        return nullptr;
    }
    object->autorelease();
    return object;
}

// The same for an object with nothing to initialise: autoreleased unless null.
template <class T>
T* createWith(T* object) {
    if (object) object->autorelease();
    return object;
}

// Objects that can make an equal copy of themselves; the copy is autoreleased.
class Clonable {
public:
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

}  // namespace fern
