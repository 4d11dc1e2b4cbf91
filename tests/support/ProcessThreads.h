#pragma once

#include <sys/types.h>

#include <functional>
#include <set>

namespace fern_test {

// The threads of this process, by their kernel ids.
std::set<pid_t> threadIds();

// Waits until every thread of this process that is not among `before` has ended, at most `seconds`;
// false when one is still there. For work that a product starts on a thread it does not wait for.
bool waitForThreadsStartedSince(const std::set<pid_t>& before, double seconds = 60.0);

// Runs `start` in a forked child, stops every thread it started where it stands (a thread that never gets
// the processor again, as on a machine busy enough), and then has the child exit as a program does,
// through its exit handlers and static destructors. Answers whether the child ended, with status 0,
// within `seconds` of beginning its exit; a child still there then is killed. A thread that ends before it
// can be stopped fails it too, saying so on standard error.
bool exitsWhileItsThreadsAreHeld(const std::function<void()>& start, double seconds);

}  // namespace fern_test
