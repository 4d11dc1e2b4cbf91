#include "shell/ios/ProgramHeap.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "host/app/Log.h"

namespace {

// Each below the block limit, so that they come from the heap.
constexpr std::size_t kReserveBlock = std::size_t(16) << 20;

// Set when the process begins to exit: the writer then stops between two pages. Constant-initialised and
// never destroyed, so the writer may read it at any point of the exit.
std::atomic<bool> s_exiting{false};

// Writes every page of the block once, from this thread, until the process exits. Having the kernel
// populate the range instead (madvise's MADV_POPULATE_WRITE) is cheaper for the worker, but on a virtual
// machine whose hypervisor maps a page for the program only when the program itself first touches it, the
// frames would then pay that on the same pages all the same; a write from here pays it too.
void writeOver(char* block, std::size_t size) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (std::size_t at = 0; at < size && !s_exiting.load(std::memory_order_relaxed); at += page)
        static_cast<volatile char*>(block)[at] = 0;
}

}  // namespace

void ProgramHeap::prepare() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kBlockLimit));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(4 * kBlockLimit));
#endif
}

void ProgramHeap::reserve() {
#ifdef __GLIBC__
    static std::once_flag stopAtExit;
    std::call_once(stopAtExit, [] { std::atexit([] { s_exiting = true; }); });
    std::vector<char*> blocks;
    for (std::size_t reserved = 0; reserved < kReserveBytes; reserved += kReserveBlock) {
        if (char* block = static_cast<char*>(std::malloc(kReserveBlock))) blocks.push_back(block);
    }
    host::log("ProgramHeap: writing over %zu MB of heap ahead of the frames",
              blocks.size() * (kReserveBlock >> 20));
    // Left to run, not waited for: a quit goes on at once, and the writer stops at its next page. Each
    // block goes back to the heap as soon as it is written over; the heap takes blocks back from any thread.
    try {
        std::thread([blocks] {
            for (char* block : blocks) {
                writeOver(block, kReserveBlock);
                std::free(block);
            }
        }).detach();
    } catch (const std::system_error& error) {
        host::log("ProgramHeap: cannot start the heap's writer (%s); the frames fault their pages in",
                  error.what());
        for (char* block : blocks) std::free(block);
    }
#endif
}
