#pragma once

#include <sys/types.h>

#include <functional>
#include <set>

namespace fern_test {

// The threads of this process, by their kernel ids.
std::set<pid_t> threadIds();
// How many there are: the tasks that a process limit counts.
long taskCount();

// Waits until every thread of this process that is not among `before` has ended, at most `seconds`;
// false when one is still there. For work that a product starts on a thread it does not wait for.
bool waitForThreadsStartedSince(const std::set<pid_t>& before, double seconds = 60.0);

// Runs `start` in a forked child on a machine too busy to run what it starts: the child is kept to one
// processor, which a thread of its own keeps busy, and every thread that `start` started runs at idle
// priority, so that it gets next to no time while anything else can run. Then the child exits as a program
// does, through its exit handlers and static destructors. Answers whether the child ended, with status 0,
// within `seconds` of beginning its exit; a child still there then is killed. Work that ends before the
// exit (its threads gone) fails it too, saying so on standard error.
bool exitsWhileItsThreadsAreStarved(const std::function<void()>& start, double seconds);

}  // namespace fern_test
