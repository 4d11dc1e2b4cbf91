#pragma once

#include <functional>

namespace fern_test {

// Runs body in a forked child and returns its exit status (the body's result), or -1 when the child
// did not exit normally. The child never returns into the test framework.
int runInChild(const std::function<int()>& body);

// For a test that measures the process itself (its heap, its page faults): true in a test program started
// for that one test. Otherwise starts the test program anew, running only the current test, and expects
// it to pass there; the caller then returns.
bool inAProcessOfItsOwn();

}  // namespace fern_test
