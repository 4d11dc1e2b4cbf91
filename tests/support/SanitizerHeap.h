#pragma once

// Each sanitizer whose allocator replaces the C library's (ASan, HWASan, LSan, MSan, TSan) brings the
// allocator interface, and only they do. Asked of the running process rather than of the compiler: GCC marks
// no build made with -fsanitize=leak, and a program's own objects may be built without the flag it links
// with.
extern "C" __attribute__((weak)) int __sanitizer_get_ownership(const volatile void* pointer);

namespace fern_test {

// True in a process whose allocator is a sanitizer's: freed memory waits in its quarantine or its own size
// classes, so the process's resident size and page faults say nothing of the C library's heap.
inline bool sanitizerHeap() {
    return __sanitizer_get_ownership != nullptr;
}

}  // namespace fern_test
