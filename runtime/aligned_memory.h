// Allocation aligned to 128 bytes, so that per-thread data of different threads never shares a cache line.
#pragma once

#include <cstdint>

namespace KUtils {

constexpr uint64_t alignment = 128;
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
