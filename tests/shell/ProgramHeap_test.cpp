#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "shell/ios/ProgramHeap.h"
#include "support/ChildProcess.h"
#include "support/ProcessThreads.h"
#include "support/SanitizerHeap.h"

namespace {

long pagesFaultedInSoFar() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

}  // namespace

// Once the launch is through, the screen-sized buffers that the main thread makes (a cross-fade's render
// textures, in the driver) land on heap pages faulted in beside it, not on fresh ones.
TEST(ProgramHeap, BuffersMadeAfterTheLaunchLandOnPagesFaultedInAhead) {
    if (fern_test::sanitizerHeap()) GTEST_SKIP() << "the sanitizer's allocator is not the C library's heap";
    // What earlier tests left on the heap decides where these land.
    if (!fern_test::inAProcessOfItsOwn()) return;
    ProgramHeap::prepare();
    const std::set<pid_t> threads = fern_test::threadIds();
    ProgramHeap::reserve();
    ASSERT_TRUE(fern_test::waitForThreadsStartedSince(threads)) << "the reserve's writer still runs";

    constexpr size_t kBuffer = 640 * 1136 * 4;
    const long before = pagesFaultedInSoFar();
    std::vector<char*> buffers;
    for (int i = 0; i < 4; ++i) {
        buffers.push_back(static_cast<char*>(std::malloc(kBuffer)));
        std::memset(buffers.back(), 1, kBuffer);
    }
    const long faulted = pagesFaultedInSoFar() - before;
    for (char* buffer : buffers) std::free(buffer);
    // Fresh, the four would fault in some 2,800 pages.
    EXPECT_LT(faulted, 100);
}
