/*
 * Lists the threads of this process from /proc/self/task and builds two checks on comparing such
 * lists. One polls until no thread outside an earlier set is left, so that set has to be taken
 * before the work starts. The other forks a child that starves the threads its work started and
 * then exits; a byte through a pipe tells the parent when to begin timing.
 */
#include "support/ProcessThreads.h"

#include <dirent.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace fern_test {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point secondsFromNow(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Waits at most `seconds` for a byte on `fd`; false when none comes.
bool readByte(int fd, double seconds) {
    const Clock::time_point deadline = secondsFromNow(seconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd wanted{fd, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, and the deadline decides when to give
        // up.
        if (::poll(&wanted, 1, static_cast<int>(left.count())) <= 0) continue;
        char byte = 0;
        // If the child dies without writing, the closed pipe wakes poll and read returns 0, so the
        // answer is false at once.
        return ::read(fd, &byte, 1) == 1;
    }
}

}  // namespace

std::set<pid_t> threadIds() {
    std::set<pid_t> ids;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return ids;
    while (dirent* entry = ::readdir(tasks)) {
        // Skips the "." and ".." entries; the other names are thread ids.
        if (entry->d_name[0] != '.') ids.insert(static_cast<pid_t>(std::atoi(entry->d_name)));
    }
    ::closedir(tasks);
    return ids;
}

long taskCount() {
    return static_cast<long>(threadIds().size());
}

bool waitForThreadsStartedSince(const std::set<pid_t>& before, double seconds) {
    const Clock::time_point deadline = secondsFromNow(seconds);
    for (;;) {
        bool newOnes = false;
        for (pid_t id : threadIds()) newOnes = newOnes || before.count(id) == 0;
        if (!newOnes) return true;
        // Checked after the look at the threads, so even 0 seconds gives one look.
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool exitsWhileItsThreadsAreStarved(const std::function<void()>& start, double seconds) {
    int exiting[2];
    if (::pipe(exiting) != 0) return false;
    // The child inherits unwritten stdio buffers and flushes them in its own exit, which would
    // print pending output twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::close(exiting[0]);
        // Threads take the processors of the thread that starts them.
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu() < 0 ? 0 : sched_getcpu(), &one);
        if (::sched_setaffinity(0, sizeof one, &one) != 0) ::_exit(90);
        const std::set<pid_t> before = threadIds();
        start();
        std::set<pid_t> started;
        for (pid_t id : threadIds()) {
            if (!before.count(id)) started.insert(id);
        }
        const sched_param idle{};
        // SCHED_IDLE accepts only priority 0, which the zeroed parameter holds.
        for (pid_t id : started) ::sched_setscheduler(id, SCHED_IDLE, &idle);
        // The busy thread runs until the process ends.
        std::thread([] {
            // Reading a volatile keeps the compiler from dropping the endless loop.
            for (volatile bool spinning = true; spinning;) {
            }
        }).detach();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        bool running = false;
        for (pid_t id : threadIds()) running = running || started.count(id);
        if (!running) {
            std::fprintf(stderr, "the work started no thread, or it ended before the exit\n");
            ::_exit(91);
        }
        (void)!::write(exiting[1], "x", 1);
        // Runs the exit handlers and static destructors under test, and keeps the child from
        // returning into the parent's test run.
        std::exit(0);
    }
    ::close(exiting[1]);
    // The child's start is not timed, only its exit.
    const bool beganExit = readByte(exiting[0], 120);
    ::close(exiting[0]);
    const Clock::time_point deadline = secondsFromNow(seconds);
    int status = 0;
    pid_t ended = 0;
    // With WNOHANG, 0 means the child is still running; its id or an error ends the loop.
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return false;
    }
    // beganExit is false when the child ended before its byte, as it does with status 90 or 91.
    return beganExit && ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace fern_test
