// Allocation aligned to 128 bytes, so that per-thread data of different threads never shares a cache line.
#pragma once

#include <cstdint>

namespace KUtils {

constexpr uint64_t alignment = 128;
// How far apart the data of different threads that is written on hot paths must start. Processors fetch the lines
// around each one a thread touches: another thread's data within this span still makes the two wait on each other
// (measured on the demo render: per-thread pools 128 bytes apart still cost, 256 bytes apart no longer).
constexpr uint64_t threadDataSpan = 256;
// What an aligned block asks of the general-purpose allocator beyond its own size.
constexpr uint64_t alignmentSlack = 256;

// A block of at least `size` bytes on a 128-byte boundary, or null when memory runs out.
void* alignedMalloc(uint64_t size);
// Frees a block from alignedMalloc; null is ignored.
void alignedFree(void* block);

// The first 128-byte boundary at least 8 bytes past `allocation` (between 8 and 135 bytes past it), with
// `allocation` stored in the 8 bytes in front of it. The allocation must hold alignmentSlack bytes more than the
// block.
void* alignInAllocation(void* allocation);

}  // namespace KUtils
