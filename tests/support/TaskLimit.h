#pragma once

#include <functional>
#include <string>

namespace fern_test {

// A process limit that this process alone meets, for a forked child (see runInChild). Root is not held to
// the limit, and the limit counts every task (thread, as taskCount of ProcessThreads.h counts them) of the
// user: the child gives up root for a user id that no other process has, then allows itself `spare` tasks
// beyond those it has, and may later move that up to `mostSpare` with allowSpareTasks. False when it cannot
// (a test that needs it skips without root: see canLimitTasks).
bool limitTasksAsAUserOfItsOwn(long spare, long mostSpare);
// Moves the limit to `spare` tasks beyond those the process has now, up to what limitTasksAsAUserOfItsOwn
// allowed.
bool allowSpareTasks(long spare);
// Whether this process may give up root for a user of its own.
bool canLimitTasks();

// Runs `body` in a forked child, which sets its limit itself, and answers what the child wrote on standard
// error. `body` answers the failures it found, one a line, empty when none; none are expected, and the child
// is expected to end by itself (an abort ends it by a signal). Best called in a process of its own (see
// inAProcessOfItsOwn), which has no other thread: a fork amid running threads may leave the child a lock
// that one of them held (the sanitizers' allocator does not guard its own across a fork).
std::string logOfAChildUnderATaskLimit(const std::function<std::string()>& body);
// In such a child: waits until what it has written on standard error holds `text`, or `seconds` pass;
// answers whether it does.
bool waitForTheChildsLog(const std::string& text, double seconds = 10);

}  // namespace fern_test
