#pragma once

#include <cstddef>

// The program's own choice of heap (the C library's), made before anything large is allocated: blocks up
// to kBlockLimit (decoded images, the software GL driver's buffers) come from the heap and freed memory
// stays there, so launching and drawing reuse pages instead of mapping fresh ones. A page is still fresh
// the first time it is written, which costs a fault, and on some machines (virtual ones) tens of
// microseconds: the main thread spent some 100 ms of the frame that made a cross-fade's render textures
// (four screen-sized buffers the GL driver clears) on those faults alone. So once the launch is through,
// the heap grows by kReserveBytes that a worker writes over and hands back to the heap, for what the
// frames allocate next.
class ProgramHeap {
public:
    static constexpr std::size_t kBlockLimit = std::size_t(32) << 20;
    // About what the heap grows by over the first cross-fades after the launch.
    static constexpr std::size_t kReserveBytes = std::size_t(48) << 20;

    // Call first in main: the reserve is made at the main queue's first turn, after the launch.
    static void prepare();
};
