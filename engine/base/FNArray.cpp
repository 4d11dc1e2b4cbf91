/*
 * Implements a growable array of reference-counted object pointers as free functions over a plain
 * struct. Appending retains and removing normally releases, so an object appended twice is
 * retained twice. The plain append functions expect room to be there; the WithResize versions
 * first double the capacity as needed and then call them. Searching compares pointers, and removal
 * by object goes through that search.
 */
#include "base/FNArray.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "base/Ref.h"

namespace fern {

namespace {
constexpr int64_t kDefaultCapacity = 7;
}

fnArray* fnArrayNew(int64_t capacity) {
    // Zero must not be stored: doubling 0 gives 0, and fnArrayEnsureExtraCapacity would never
    // finish.
    if (capacity == 0) capacity = kDefaultCapacity;
    auto* array = static_cast<fnArray*>(std::malloc(sizeof(fnArray)));
    auto* objects = static_cast<Ref**>(std::calloc(static_cast<size_t>(capacity), sizeof(Ref*)));
    if (!array || !objects) std::abort();
    array->count = 0;
    array->capacity = capacity;
    array->objects = objects;
    return array;
}

void fnArrayFree(fnArray*& array) {
    if (!array) return;
    fnArrayRemoveAllObjects(array);
    std::free(array->objects);
    std::free(array);
    array = nullptr;
}

void fnArrayDoubleCapacity(fnArray* array) {
    int64_t capacity = array->capacity * 2;
    // realloc may move the block, so a copy of the objects pointer taken before this call must not
    // be used afterwards.
    auto* objects =
        static_cast<Ref**>(std::realloc(array->objects, static_cast<size_t>(capacity) * sizeof(Ref*)));
    if (!objects) std::abort();
    array->objects = objects;
    array->capacity = capacity;
}

// With capacity 7, count 6 and extra 10, room for 16 is needed, so the capacity goes 7, 14, 28.
void fnArrayEnsureExtraCapacity(fnArray* array, int64_t extra) {
    while (array->capacity < array->count + extra) fnArrayDoubleCapacity(array);
}

int64_t fnArrayGetIndexOfObject(const fnArray* array, const Ref* object) {
    for (int64_t i = 0; i < array->count; ++i) {
        if (array->objects[i] == object) return i;
    }
    return -1;
}

bool fnArrayContainsObject(const fnArray* array, const Ref* object) {
    return fnArrayGetIndexOfObject(array, object) != -1;
}

void fnArrayAppendObject(fnArray* array, Ref* object) {
    assert(array->count < array->capacity);
    object->retain();
    array->objects[array->count++] = object;
}

void fnArrayAppendObjectWithResize(fnArray* array, Ref* object) {
    fnArrayEnsureExtraCapacity(array, 1);
    fnArrayAppendObject(array, object);
}

void fnArrayAppendArray(fnArray* array, const fnArray* plus) {
    // Read the count first: plus may be array itself.
    int64_t added = plus->count;
    for (int64_t i = 0; i < added; ++i) fnArrayAppendObject(array, plus->objects[i]);
}

void fnArrayAppendArrayWithResize(fnArray* array, const fnArray* plus) {
    fnArrayEnsureExtraCapacity(array, plus->count);
    fnArrayAppendArray(array, plus);
}

void fnArrayRemoveObjectAtIndex(fnArray* array, int64_t index, bool releaseObject) {
    assert(index >= 0 && index < array->count);
    Ref* object = array->objects[index];
    // With releaseObject false the array's reference is not dropped, and the caller becomes
    // responsible for it.
    if (releaseObject && object) object->release();
    --array->count;
    // The count is already lowered, so removing index 1 of 4 moves 3 - 1 = 2 pointers down, and
    // removing the last moves none.
    std::memmove(array->objects + index, array->objects + index + 1,
                 static_cast<size_t>(array->count - index) * sizeof(Ref*));
}

void fnArrayRemoveObject(fnArray* array, Ref* object, bool releaseObject) {
    int64_t index = fnArrayGetIndexOfObject(array, object);
    if (index != -1) fnArrayRemoveObjectAtIndex(array, index, releaseObject);
}

void fnArrayRemoveAllObjects(fnArray* array) {
    // The count drops before each release so a destructor that looks at the array sees it consistent.
    while (array->count > 0) array->objects[--array->count]->release();
}

}  // namespace fern
