#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fern_test {

int runInChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        int result = 0;
        // An exception ends the child as it would end the program, never inside the test framework.
        try {
            result = body();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "the child ended on an exception: %s\n", error.what());
            std::abort();
        } catch (...) {
            std::abort();
        }
        std::fflush(nullptr);
        ::_exit(result);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool inAProcessOfItsOwn() {
    constexpr const char* kMarker = "FERN_TEST_IN_OWN_PROCESS";
    if (std::getenv(kMarker)) return true;
    // A program started for this one test (as CTest starts each) is already the process it needs, the
    // first time round.
    static bool firstTestOfTheProgram = true;
    const bool alone = firstTestOfTheProgram && ::testing::UnitTest::GetInstance()->test_to_run_count() == 1;
    firstTestOfTheProgram = false;
    if (alone) return true;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    // Made before the fork: the child of a process with threads only calls exec.
    std::vector<std::string> environment{std::string(kMarker) + "=1"};
    // Not the shard of a sharded run: the one test might fall in another shard and nothing would run.
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable(*entry);
        if (variable.rfind("GTEST_SHARD_INDEX=", 0) == 0 || variable.rfind("GTEST_TOTAL_SHARDS=", 0) == 0 ||
            variable.rfind("GTEST_SHARD_STATUS_FILE=", 0) == 0)
            continue;
        environment.push_back(variable);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(&entry[0]);
    envp.push_back(nullptr);
    char program[] = "/proc/self/exe";
    char* const arguments[] = {program, const_cast<char*>(filter.c_str()), nullptr};
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        ::execve(program, arguments, envp.data());
        ::_exit(127);
    }
    int status = 0;
    const bool passed =
        child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(passed) << "in a process of its own (see its output above)";
    return false;
}

}  // namespace fern_test
