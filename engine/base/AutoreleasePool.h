#pragma once

#include <string>
#include <vector>

#include "base/PoolManager.h"

namespace fern {

class Ref;

// Pending releases. The list does not retain: each entry stands for one release at the next clear,
// and an object appears once per autorelease call.
class AutoreleasePool {
public:
    // Pushes itself on the pool manager's stack.
    explicit AutoreleasePool(const std::string& name);
    // Clears, then pops itself (it is the top of the stack).
    ~AutoreleasePool();

    void addObject(Ref* object);
    // Objects autoreleased by destructors that run during the clear land in the emptied pool and are
    // released at the next clear.
    void clear();

    const std::string& getName() const { return _name; }
    size_t getPendingCount() const { return _managedObjects.size(); }

private:
    std::string _name;
    std::vector<Ref*> _managedObjects;
};

}  // namespace fern
