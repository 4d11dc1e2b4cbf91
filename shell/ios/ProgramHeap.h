#pragma once

#include <cstddef>

// The program's own choice of heap (the C library's), made before anything large is allocated: blocks up
// to kBlockLimit (decoded images, the software GL driver's buffers) come from the heap and freed memory
// stays there, so launching and drawing reuse pages instead of mapping fresh ones. A page is still fresh
// the first time it is used, and faulting it in then costs the thread that touches it; a cross-fade's
// render textures (four screen-sized buffers the driver clears) can fault in thousands of fresh pages in
// one frame. So the heap can grow ahead, on a worker, by what the first cross-fades allocate.
class ProgramHeap {
public:
    static constexpr std::size_t kBlockLimit = std::size_t(32) << 20;
    // About what the heap grows by over the first cross-fades after the launch.
    static constexpr std::size_t kReserveBytes = std::size_t(48) << 20;

    // Call first in main: sets the heap's thresholds.
    static void prepare();
    // Grows the heap by kReserveBytes whose pages a worker writes over before handing them back. Call on the
    // main thread (its heap is the one the frames allocate from) once the launch is through: the worker's
    // faults would slow the launch's own. A quit does not wait for the worker; it stops at its next page.
    static void reserve();
};
