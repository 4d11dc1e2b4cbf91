/*
 * Wraps the fnArray functions in a reference-counted object. The array storage is created by
 * initWithCapacity, which the factories call, and freed by the destructor; the other methods
 * expect it to exist.
 */
#include "base/__Array.h"

#include <algorithm>
#include <new>

namespace fern {

__Array* __Array::create() {
    return createWithCapacity(0);
}

__Array* __Array::createWithCapacity(int64_t capacity) {
    return createWith(new (std::nothrow) __Array(), [&](__Array* array) {
        array->initWithCapacity(capacity);
        return true;
    });
}

__Array* __Array::createWithObjects(std::initializer_list<Ref*> objects) {
    __Array* array = create();
    // The public template always passes its first argument, so the list has an element to read.
    if (!array || *objects.begin() == nullptr) return nullptr;
    for (Ref* object : objects) {
        // Arguments a, b, null, c give an array of a and b.
        if (!object) break;
        array->addObject(object);
    }
    return array;
}

__Array::~__Array() {
    fnArrayFree(data);
}

bool __Array::initWithCapacity(int64_t capacity) {
    fnArrayFree(data);
    data = fnArrayNew(capacity);
    return true;
}

void __Array::addObject(Ref* object) {
    fnArrayAppendObjectWithResize(data, object);
}

void __Array::addObjectsFromArray(const __Array* other) {
    fnArrayAppendArrayWithResize(data, other->data);
}

void __Array::removeObject(Ref* object, bool releaseObject) {
    fnArrayRemoveObject(data, object, releaseObject);
}

void __Array::removeAllObjects() {
    fnArrayRemoveAllObjects(data);
}

__Array* __Array::clone() const {
    // An empty source asks for one slot, since 0 would select the default of 7.
    __Array* copy = createWithCapacity(std::max<int64_t>(data->count, 1));
    if (!copy) return nullptr;
    for (int64_t i = 0; i < data->count; ++i) {
        // Elements that are not Clonable are skipped, so the copy may be shorter and its indices
        // may shift.
        auto* clonable = dynamic_cast<Clonable*>(data->objects[i]);
        if (!clonable) continue;
        if (auto* clone = dynamic_cast<Ref*>(clonable->clone())) copy->addObject(clone);
    }
    return copy;
}

}  // namespace fern
