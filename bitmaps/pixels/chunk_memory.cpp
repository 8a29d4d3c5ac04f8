#include "bitmaps/pixels/chunk_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace KUtils {

namespace {

void* mapPopulated(std::size_t bytes) {
  void* chunk = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  return chunk == MAP_FAILED ? nullptr : chunk;
}

// Maps one large page more than asked, keeps the aligned part and returns the rest.
void* mapLargePages(std::size_t bytes) {
  const std::size_t reserved = bytes + largePageBytes;
  void* mapped = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED)
    return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + largePageBytes - 1) & ~(uintptr_t(largePageBytes) - 1);
  const uintptr_t end = aligned + ((bytes + 4095) & ~std::size_t(4095));
  if (aligned > start)
    ::munmap(mapped, aligned - start);
  if (start + reserved > end)
    ::munmap(reinterpret_cast<void*>(end), start + reserved - end);
  void* chunk = reinterpret_cast<void*>(aligned);
  // Both are hints: without large pages or prefaulting the memory is still zero-filled and usable.
  ::madvise(chunk, bytes, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  ::madvise(chunk, bytes, MADV_POPULATE_WRITE);
#endif
  return chunk;
}

}  // namespace

void* allocateZeroedChunk(std::size_t bytes) {
  if (bytes == 0)
    return nullptr;
  return bytes >= largePageBytes ? mapLargePages(bytes) : mapPopulated(bytes);
}

void adviseLargePages(void* memory, std::size_t bytes) {
  const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
  const uintptr_t first = (start + largePageBytes - 1) & ~(uintptr_t(largePageBytes) - 1);
  const uintptr_t last = (start + bytes) & ~(uintptr_t(largePageBytes) - 1);
  if (last > first)
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void freeZeroedChunk(void* chunk, std::size_t bytes) {
  if (chunk)
    ::munmap(chunk, bytes);
}

}  // namespace KUtils
