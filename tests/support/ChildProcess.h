#pragma once

#include <functional>

namespace fern_test {

// Runs body in a forked child and returns its exit status (the body's result), or -1 when the child
// did not exit normally. The child never returns into the test framework.
int runInChild(const std::function<int()>& body);

}  // namespace fern_test
