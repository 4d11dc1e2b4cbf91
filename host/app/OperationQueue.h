#pragma once

#include <functional>

namespace host {

// Background operations. The operations wait in one line, and each one handed to a new queue starts a
// thread: every thread takes the waiting operations in turn until none is left, so an operation runs beside
// those already running, though maybe on a thread another one started. The queue lives until its operation
// is done, whoever made it. The process waits for unfinished operations at exit.
//
// An operation that finds no thread (a process limit, no address space left for a stack) is logged and
// waits, as the platform's queues keep work until a thread is free: the next thread that ends an operation
// or starts for another one takes it, and while no thread runs, the main run loop tries again a moment
// later.
class OperationQueue {
public:
    static void addOperationToNewQueue(std::function<void()> operation);
    // Blocks until every operation started so far has finished (not from inside an operation).
    static void waitUntilAllOperationsAreFinished();
};

}  // namespace host
