#pragma once

// FERN_TEST_SANITIZER_HEAP is 1 in a build whose allocator is a sanitizer's: freed memory waits in its
// quarantine, so the process's resident size and page faults say nothing of the C library's heap.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FERN_TEST_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define FERN_TEST_SANITIZER_HEAP 1
#endif
#endif
