#include "shell/ios/ProgramHeap.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "host/app/OperationQueue.h"
#include "host/app/RunLoop.h"

namespace {

// Each below the block limit, so that they come from the heap.
constexpr std::size_t kReserveBlock = std::size_t(16) << 20;

// Writes every page of the block once. The first write to a page is what costs, on a virtual machine
// at its host too, which is why the kernel's populating a range without writing it does not serve.
void writeOver(char* block, std::size_t size) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (std::size_t at = 0; at < size; at += page) static_cast<volatile char*>(block)[at] = 0;
}

}  // namespace

void ProgramHeap::prepare() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kBlockLimit));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(4 * kBlockLimit));
    // Not during the launch: the worker's faults would slow the main thread's own.
    host::dispatchMain([] {
        auto reserve = std::make_shared<std::vector<char*>>();
        for (std::size_t reserved = 0; reserved < kReserveBytes; reserved += kReserveBlock) {
            if (char* block = static_cast<char*>(std::malloc(kReserveBlock))) reserve->push_back(block);
        }
        // Each block goes back to the heap as soon as it is written over, the first well before the
        // player's first tap; the heap takes blocks back from any thread.
        host::OperationQueue::addOperationToNewQueue([reserve] {
            for (char* block : *reserve) {
                writeOver(block, kReserveBlock);
                std::free(block);
            }
        });
    });
#endif
}
