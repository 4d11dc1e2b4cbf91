/*
 * Runs a test body in a child process and collects what it writes to standard error, with helpers
 * the body can call to cap how many more tasks it may start. Capping means giving up root, which
 * RLIMIT_NPROC does not bind. Parent and child share one captured file: the child can search it
 * while running, and the parent reads it at the end.
 */
#include "support/TaskLimit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "support/ChildProcess.h"
#include "support/ProcessThreads.h"

namespace fern_test {

namespace {

// The child's standard error (a file while it is captured), opened for reading before it gives up root.
int g_childLog = -1;

}  // namespace

bool limitTasksAsAUserOfItsOwn(long spare, long mostSpare) {
    // The kernel counts tasks per user, so an ID derived from the process ID keeps other processes
    // out of the count. With 3 tasks, spare 2 and mostSpare 5, the soft limit is 5 and the hard
    // limit 8, the most allowSpareTasks can reach later.
    const uid_t user = 200000 + static_cast<uid_t>(getpid());
    const long tasks = taskCount();
    const rlimit limit{static_cast<rlim_t>(tasks + spare), static_cast<rlim_t>(tasks + mostSpare)};
    return setresuid(user, user, user) == 0 && setrlimit(RLIMIT_NPROC, &limit) == 0;
}

bool allowSpareTasks(long spare) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NPROC, &limit) != 0) return false;
    limit.rlim_cur = static_cast<rlim_t>(taskCount() + spare);
    return setrlimit(RLIMIT_NPROC, &limit) == 0;
}

bool canLimitTasks() {
    return geteuid() == 0;
}

std::string logOfAChildUnderATaskLimit(const std::function<std::string()>& body) {
    testing::internal::CaptureStderr();
    const int status = runInChild([&body] {
        g_childLog = open("/proc/self/fd/2", O_RDONLY | O_CLOEXEC);
        const std::string failures = body();
        if (!failures.empty()) std::fprintf(stderr, "the child's failures:\n%s", failures.c_str());
        return failures.empty() ? 0 : 1;
    });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << "-1: the child was ended by a signal\n" << log;
    return log;
}

bool waitForTheChildsLog(const std::string& text, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string log;
    for (;;) {
        char bytes[4096];
        // Each pass reads again from offset 0, so text written in pieces is still found whole.
        log.clear();
        for (ssize_t count;
             (count = pread(g_childLog, bytes, sizeof bytes, static_cast<off_t>(log.size()))) > 0;)
            log.append(bytes, static_cast<size_t>(count));
        if (log.find(text) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        usleep(1000);
    }
}

}  // namespace fern_test
