#include "support/ProcessThreads.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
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

// The child's pipe on which each held thread reports, and the signal that holds it.
int s_heldReports = -1;
constexpr int kHoldSignal = SIGUSR2;

void holdThisThread(int) {
    const char held = 'h';
    (void)!::write(s_heldReports, &held, 1);
    for (;;) ::pause();
}

// Reads `count` bytes from `fd` within `seconds`; false when they do not come.
bool readBytes(int fd, int count, double seconds) {
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (count > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd wanted{fd, POLLIN, 0};
        if (::poll(&wanted, 1, static_cast<int>(left.count())) <= 0) continue;
        char byte = 0;
        if (::read(fd, &byte, 1) == 1)
            --count;
        else
            return false;
    }
    return true;
}

}  // namespace

std::set<pid_t> threadIds() {
    std::set<pid_t> ids;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return ids;
    while (dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] != '.') ids.insert(static_cast<pid_t>(std::atoi(entry->d_name)));
    }
    ::closedir(tasks);
    return ids;
}

bool waitForThreadsStartedSince(const std::set<pid_t>& before, double seconds) {
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        bool newOnes = false;
        for (pid_t id : threadIds()) newOnes = newOnes || before.count(id) == 0;
        if (!newOnes) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool exitsWhileItsThreadsAreHeld(const std::function<void()>& start, double seconds) {
    int exiting[2];
    if (::pipe(exiting) != 0) return false;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::close(exiting[0]);
        int held[2];
        if (::pipe(held) != 0) ::_exit(90);
        s_heldReports = held[1];
        struct sigaction action {};
        action.sa_handler = holdThisThread;
        ::sigaction(kHoldSignal, &action, nullptr);
        const std::set<pid_t> before = threadIds();
        start();
        int started = 0;
        for (pid_t id : threadIds()) {
            if (before.count(id)) continue;
            ++started;
            if (::syscall(SYS_tgkill, ::getpid(), id, kHoldSignal) != 0) started = -1000;
        }
        if (started <= 0 || !readBytes(held[0], started, 30)) {
            std::fprintf(stderr, "the work started no thread, or it ended before it could be held\n");
            ::_exit(91);
        }
        (void)!::write(exiting[1], "x", 1);
        std::exit(0);
    }
    ::close(exiting[1]);
    // The child's start and holding are not timed, only its exit.
    const bool beganExit = readBytes(exiting[0], 1, 120);
    ::close(exiting[0]);
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return false;
    }
    return beganExit && ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace fern_test
