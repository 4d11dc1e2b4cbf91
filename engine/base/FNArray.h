#pragma once

#include <cstdint>

namespace fern {

class Ref;

// A plain growable array of Ref pointers that owns one reference to each object it holds.
// Callers read count and objects[i] directly.
struct fnArray {
    int64_t count;
    int64_t capacity;
    Ref** objects;
};

// New empty array with room for capacity objects (7 when capacity is 0).
fnArray* fnArrayNew(int64_t capacity);
// Releases every object, frees the array and sets the caller's pointer to null.
void fnArrayFree(fnArray*& array);
void fnArrayDoubleCapacity(fnArray* array);
// Doubles the capacity until extra more objects fit.
void fnArrayEnsureExtraCapacity(fnArray* array, int64_t extra);

// Index of the first occurrence (pointer identity), -1 when absent.
int64_t fnArrayGetIndexOfObject(const fnArray* array, const Ref* object);
bool fnArrayContainsObject(const fnArray* array, const Ref* object);

// Retains and appends; the caller has made room.
void fnArrayAppendObject(fnArray* array, Ref* object);
void fnArrayAppendObjectWithResize(fnArray* array, Ref* object);
// Retains and appends every object of plus; the caller has made room.
void fnArrayAppendArray(fnArray* array, const fnArray* plus);
void fnArrayAppendArrayWithResize(fnArray* array, const fnArray* plus);

// Removes the object at index, closing the gap; releases it when releaseObject is set.
void fnArrayRemoveObjectAtIndex(fnArray* array, int64_t index, bool releaseObject = true);
// Removes the first occurrence of object, if any.
void fnArrayRemoveObject(fnArray* array, Ref* object, bool releaseObject = true);
// Releases and removes every object, last first.
void fnArrayRemoveAllObjects(fnArray* array);

}  // namespace fern
