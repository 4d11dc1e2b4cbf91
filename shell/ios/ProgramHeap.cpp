#include "shell/ios/ProgramHeap.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "host/app/OperationQueue.h"

namespace {

// Each below the block limit, so that they come from the heap.
constexpr std::size_t kReserveBlock = std::size_t(16) << 20;

// Writes every page of the block once, from this thread. Having the kernel populate the range instead
// (madvise's MADV_POPULATE_WRITE) is cheaper for the worker, but on a virtual machine whose hypervisor maps
// a page for the program only when the program itself first touches it, the frames would then pay that
// on the same pages all the same; a write from here pays it too.
void writeOver(char* block, std::size_t size) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (std::size_t at = 0; at < size; at += page) static_cast<volatile char*>(block)[at] = 0;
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
    auto blocks = std::make_shared<std::vector<char*>>();
    for (std::size_t reserved = 0; reserved < kReserveBytes; reserved += kReserveBlock) {
        if (char* block = static_cast<char*>(std::malloc(kReserveBlock))) blocks->push_back(block);
    }
    // Each block goes back to the heap as soon as it is written over; the heap takes blocks back from any
    // thread.
    host::OperationQueue::addOperationToNewQueue([blocks] {
        for (char* block : *blocks) {
            writeOver(block, kReserveBlock);
            std::free(block);
        }
    });
#endif
}
