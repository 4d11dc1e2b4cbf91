#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/app/Application.h"
#include "host/app/RunLoop.h"
#include "support/ChildProcess.h"
#include "support/EnvironmentVariable.h"
#include "support/ProcessThreads.h"
#include "support/TaskLimit.h"
#include "support/TemporaryFolder.h"

namespace {

const std::string kLink = "https://example.org/links/";

bool processExists(pid_t pid) {
    return std::filesystem::exists("/proc/" + std::to_string(pid));
}

// Whether the process is there and has not ended: a zombie's state is Z.
bool isRunning(pid_t pid) {
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    if (!fern_test::exists(stat)) return false;
    const std::string fields = fern_test::readFile(stat);
    const size_t name = fields.rfind(')');
    return name != std::string::npos && name + 2 < fields.size() && fields[name + 2] != 'Z';
}

// The link opener, as FERN_URL_OPENER: a script that runs `firstWords`, writes its process id to a file
// named after its link's last segment and then runs `lastWords`, by default a sleep of a minute (it does not
// end). It uses shell built-ins only: under a process limit it could start nothing. Every opener of it
// still sleeping ends with it.
class ScriptedOpener {
public:
    explicit ScriptedOpener(const std::string& firstWords = "",
                            const std::string& lastWords = "exec sleep 60") {
        // A test's child may give up root: the script and the folder of ids are for every user.
        _folder.write("ids/.made", "");
        chmod(_folder.path().c_str(), 0755);
        chmod(_folder.file("ids").c_str(), 0777);
        const std::string script =
            _folder.write("opener", "#!/bin/sh\n" + firstWords + "\necho $$ >'" + _folder.file("ids") +
                                        "/'\"${1##*/}\"\n" + lastWords + "\n");
        chmod(script.c_str(), 0755);
        _variable = std::make_unique<fern_test::ScopedEnvironmentVariable>("FERN_URL_OPENER", script);
    }
    ~ScriptedOpener() {
        for (const auto& entry : std::filesystem::directory_iterator(_folder.file("ids"))) {
            const pid_t pid = idIn(entry.path());
            // Only a process still in this opener's sleep: the id of one that has ended may be another's now.
            const std::string sleeping = std::string("sleep") + '\0' + "60" + '\0';
            if (pid > 0 && !_ended.count(pid) &&
                fern_test::readFile("/proc/" + std::to_string(pid) + "/cmdline") == sleeping)
                kill(pid, SIGKILL);
        }
    }
    ScriptedOpener(const ScriptedOpener&) = delete;
    ScriptedOpener& operator=(const ScriptedOpener&) = delete;

    // The process id of the opener of the link that ends in `name`, once it has started; 0 if it has not
    // within 20 s.
    pid_t idOf(const std::string& name) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        pid_t pid = 0;
        while ((pid = idIn(_folder.file("ids/" + name))) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return pid;
    }

    // Ends an opener of this process, or waits for it to end, without collecting it: it stays a zombie
    // until the game reaps it.
    void end(pid_t pid) {
        _ended.insert(pid);
        kill(pid, SIGKILL);
        waitUntilEnded(pid);
    }
    static void waitUntilEnded(pid_t pid) {
        siginfo_t ended{};
        waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT);
    }

private:
    // The id written whole (with its line end) in `path`, else 0.
    static pid_t idIn(const std::string& path) {
        const std::string text = fern_test::exists(path) ? fern_test::readFile(path) : "";
        return text.size() > 1 && text.back() == '\n' ? static_cast<pid_t>(std::atol(text.c_str())) : 0;
    }

    fern_test::TemporaryFolder _folder;
    std::unique_ptr<fern_test::ScopedEnvironmentVariable> _variable;
    std::set<pid_t> _ended;
};

// Launches, then allows itself one task more than it has: the first link's opener takes it, and the links
// after it cannot open until that opener has ended and a pass of the run loop has reaped it.
class LinksUnderAProcessLimit : public host::ApplicationDelegate {
public:
    explicit LinksUnderAProcessLimit(ScriptedOpener& opener) : _opener(opener) {}

    void didFinishLaunching(host::Application& application) override {
        if (!fern_test::limitTasksAsAUserOfItsOwn(1, 1)) {
            fail("cannot give up root or set the process limit");
            return;
        }
        check(application.openURL(kLink + "1"), "link 1 did not open");
        check(!application.openURL(kLink + "2"), "link 2 opened past the limit");
        check(!application.openURL(kLink + "3"), "link 3 opened past the limit");
        const pid_t first = _opener.idOf("1");
        if (first == 0) {
            fail("the first opener did not start");
            return;
        }
        _opener.end(first);
        // Until it is reaped, the ended opener still holds its task.
        check(!application.openURL(kLink + "4"), "link 4 opened past the limit");
        host::dispatchMain([this, &application, first] {
            host::dispatchMain([this, &application, first] {
                check(!processExists(first), "the ended opener was not reaped");
                check(application.openURL(kLink + "5"),
                      "link 5 did not open once the first opener was reaped");
                host::RunLoop::main().stop();
            });
        });
    }

    std::string failures;

private:
    void check(bool holds, const char* failure) {
        if (!holds) fail(failure);
    }
    void fail(const char* failure) { failures += std::string(failure) + "\n"; }

    ScriptedOpener& _opener;
};

TEST(LinkOpener, UnderAProcessLimitTheGameGoesOnAndLogsTheLinksItCouldNotOpen) {
    // Root is not held to a process limit: the child must give it up for a user of its own.
    if (!fern_test::canLimitTasks()) GTEST_SKIP() << "needs root, to give its child a user id of its own";
    ScriptedOpener opener;
    const std::string log = fern_test::logOfAChildUnderATaskLimit([&opener] {
        char program[] = "game";
        char* argv[] = {program, nullptr};
        LinksUnderAProcessLimit delegate(opener);
        const int status = host::Application::shared().run(1, argv, delegate);
        return status == 0 ? delegate.failures : delegate.failures + "the run ended with a failure\n";
    });
    for (const char* link : {"2", "3", "4"}) {
        EXPECT_NE(log.find("host: cannot open \"" + kLink + link + "\": Resource temporarily unavailable"),
                  std::string::npos)
            << log;
    }
}

// Each pass of the run loop collects the openers that have ended, and none of them holds a thread.
TEST(LinkOpener, TheRunLoopReapsTheOpenersThatEndedAndNoneHoldsAThread) {
    ScriptedOpener opener;
    const long threads = fern_test::taskCount();
    std::vector<pid_t> openers;
    for (int link = 1; link <= 8; ++link) {
        ASSERT_TRUE(host::Application::shared().openURL(kLink + std::to_string(link)));
        openers.push_back(opener.idOf(std::to_string(link)));
        ASSERT_GT(openers.back(), 0) << "opener " << link << " did not start";
    }
    EXPECT_LE(fern_test::taskCount(), threads) << "a thread for each opener";

    for (const pid_t pid : openers) opener.end(pid);
    // Ended, they are zombies until a pass of the run loop.
    for (const pid_t pid : openers) EXPECT_TRUE(processExists(pid)) << pid << " was reaped before a pass";
    host::RunLoop::main().step();
    for (const pid_t pid : openers) EXPECT_FALSE(processExists(pid)) << pid << " is a zombie after a pass";
}

// A browser stays open as long as the player reads: a pass of the run loop looks at its opener and goes on.
// This opener ends by itself after ten seconds, so a pass that waited for it would return only then.
TEST(LinkOpener, APassOfTheRunLoopGoesOnWhileAnOpenerStaysOpen) {
    ScriptedOpener opener("", "exec sleep 10");
    ASSERT_TRUE(host::Application::shared().openURL(kLink + "1"));
    const pid_t pid = opener.idOf("1");
    ASSERT_GT(pid, 0);
    host::RunLoop::main().step();
    EXPECT_TRUE(isRunning(pid)) << "the pass waited for the opener to end";
    opener.end(pid);
    host::RunLoop::main().step();
}

// A pass collects each opener that has ended and no other child of the process: an opener that ended, or a
// child someone else waits for, does not stand for one still open, which is collected once it ends.
TEST(LinkOpener, EachOpenerIsReapedWhenItEndsAndNoOtherChildIs) {
    ScriptedOpener opener;
    ASSERT_TRUE(host::Application::shared().openURL(kLink + "stays"));
    ASSERT_TRUE(host::Application::shared().openURL(kLink + "ends"));
    const pid_t stays = opener.idOf("stays");
    const pid_t ends = opener.idOf("ends");
    ASSERT_GT(stays, 0);
    ASSERT_GT(ends, 0);
    const pid_t other = fork();
    if (other == 0) _exit(0);
    ASSERT_GT(other, 0);
    ScriptedOpener::waitUntilEnded(other);
    opener.end(ends);

    host::RunLoop::main().step();
    EXPECT_FALSE(processExists(ends)) << "the opener that ended is a zombie after a pass";
    EXPECT_TRUE(isRunning(stays));
    int status = -1;
    EXPECT_EQ(waitpid(other, &status, WNOHANG), other) << "a pass reaped a child that is not an opener";

    opener.end(stays);
    host::RunLoop::main().step();
    EXPECT_FALSE(processExists(stays)) << "the opener that stayed open is a zombie once it ended";
}

// An opener that failed says so in the log once it is reaped.
TEST(LinkOpener, AnOpenerThatFailsIsLoggedWhenItIsReaped) {
    ScriptedOpener opener("", "exit 3");
    ASSERT_TRUE(host::Application::shared().openURL(kLink + "1"));
    const pid_t pid = opener.idOf("1");
    ASSERT_GT(pid, 0);
    ScriptedOpener::waitUntilEnded(pid);
    testing::internal::CaptureStderr();
    host::RunLoop::main().step();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("could not open the link (status 3)"), std::string::npos) << log;
    EXPECT_FALSE(processExists(pid));
}

// The opener writes nothing where the game writes, and keeps none of it open: whoever reads the game's
// output through a pipe reads the game's own words and sees the end once the game has ended, while the
// opener lives on.
TEST(LinkOpener, AReaderOfTheGamesOutputGetsOnlyTheGamesWordsAndTheEndWhenTheGameEnds) {
    ScriptedOpener opener("echo 'the opener on its output'; echo 'the opener on its errors' >&2");
    int output[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    const int status = fern_test::runInChild([&] {
        if (dup2(output[1], STDOUT_FILENO) < 0 || dup2(output[1], STDERR_FILENO) < 0) return 10;
        if (!host::Application::shared().openURL(kLink + "1")) return 11;
        if (opener.idOf("1") == 0) return 12;
        std::printf("the game's own words\n");
        return 0;
    });
    close(output[1]);
    EXPECT_EQ(status, 0);

    std::string read;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        pollfd readable{output[0], POLLIN, 0};
        if (poll(&readable, 1, 100) <= 0) continue;
        char bytes[256];
        const ssize_t count = ::read(output[0], bytes, sizeof bytes);
        ended = count == 0;
        if (count > 0) read.append(bytes, static_cast<std::size_t>(count));
    }
    close(output[0]);
    EXPECT_TRUE(ended) << "the opener holds the game's output";
    EXPECT_EQ(read, "the game's own words\n");
}

}  // namespace
