#pragma once

#include <functional>

namespace host {

// Background operations. Each operation handed to a new queue runs on a thread of its own; the queue lives
// until its operation is done, whoever made it. The process waits for unfinished operations at exit.
class OperationQueue {
public:
    static void addOperationToNewQueue(std::function<void()> operation);
    // Blocks until every operation started so far has finished (not from inside an operation).
    static void waitUntilAllOperationsAreFinished();
};

}  // namespace host
