/*
 * Puts off the release of objects until the pool is cleared or destroyed, then releases them in
 * the order they were added.
 */
#include "base/AutoreleasePool.h"

#include "base/Ref.h"

namespace fern {

AutoreleasePool::AutoreleasePool(const std::string& name) : _name(name) {
    _managedObjects.reserve(150);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool() {
    clear();
    PoolManager::getInstance()->pop();
}

void AutoreleasePool::addObject(Ref* object) {
    _managedObjects.push_back(object);
}

void AutoreleasePool::clear() {
    // The list is moved out first: a release can run a destructor that adds to this pool, which
    // would invalidate the iterators of the loop below.
    std::vector<Ref*> releasing = std::move(_managedObjects);
    _managedObjects = std::vector<Ref*>();
    for (Ref* object : releasing) object->release();
}

}  // namespace fern
