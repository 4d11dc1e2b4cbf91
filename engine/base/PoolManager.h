#pragma once

#include <vector>

namespace fern {

class AutoreleasePool;

// The stack of autorelease pools; the top is the current one. The system only ever has the one pool
// made with the manager, "fern autorelease pool".
class PoolManager {
public:
    static PoolManager* getInstance();
    // Deletes the pools from the top down; each carries out its pending releases.
    static void destroyInstance();

    AutoreleasePool* getCurrentPool() const { return _releasePoolStack.back(); }

private:
    friend class AutoreleasePool;

    PoolManager();
    ~PoolManager();

    void push(AutoreleasePool* pool);
    void pop();

    std::vector<AutoreleasePool*> _releasePoolStack;
};

}  // namespace fern
