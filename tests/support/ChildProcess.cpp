#include "support/ChildProcess.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace fern_test
