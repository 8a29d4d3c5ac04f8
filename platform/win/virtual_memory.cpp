// Virtual memory on anonymous mappings. Large pages are transparent huge pages, asked for by advice. A committed page
// becomes present on its first write: the pixel arrays that use this memory are written as a reader decodes, and a
// page made present before its data arrives is paid for even when the file turns out broken. Measured on these
// machines, making the pages present at once saves nothing when the process has been idle, and costs when it was not.
#include "win/memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace {

constexpr SIZE_T kLargePage = SIZE_T(2) << 20;

// Allocation start -> mapped length: VirtualFree is given the start alone.
struct Allocations {
  std::mutex lock;
  std::unordered_map<void*, SIZE_T> lengths;
};

Allocations& allocations() {
  static Allocations* all = new Allocations;  // outlives every static that frees memory at exit
  return *all;
}

void* remember(void* start, SIZE_T length) {
  Allocations& all = allocations();
  const std::lock_guard<std::mutex> guard(all.lock);
  all.lengths[start] = length;
  return start;
}

void* mapSmallPages(SIZE_T size) {
  void* start = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return start == MAP_FAILED ? nullptr : start;
}

// Maps one large page more than asked, keeps the aligned part and returns the rest.
void* mapLargePages(SIZE_T size) {
  const SIZE_T reserved = size + kLargePage;
  void* mapped = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED)
    return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
  if (aligned > start)
    ::munmap(mapped, aligned - start);
  if (start + reserved > aligned + size)
    ::munmap(reinterpret_cast<void*>(aligned + size), start + reserved - (aligned + size));
  void* chunk = reinterpret_cast<void*>(aligned);
  // A hint: without huge pages the memory is still zero-filled and usable.
  ::madvise(chunk, size, MADV_HUGEPAGE);
  return chunk;
}

}  // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect) {
  const DWORD largePages = allocationType & MEM_LARGE_PAGES;
  if (address || size == 0 || !(allocationType & MEM_COMMIT) || protect != PAGE_READWRITE ||
      (allocationType & ~DWORD(MEM_COMMIT | MEM_RESERVE | MEM_LARGE_PAGES)) || (largePages && size % kLargePage))
    return nullptr;
  void* start = largePages ? mapLargePages(size) : mapSmallPages(size);
  return start ? remember(start, size) : nullptr;
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType) {
  if (!address || size != 0 || freeType != MEM_RELEASE)
    return FALSE;
  SIZE_T length = 0;
  {
    Allocations& all = allocations();
    const std::lock_guard<std::mutex> guard(all.lock);
    const auto found = all.lengths.find(address);
    if (found == all.lengths.end())
      return FALSE;
    length = found->second;
    all.lengths.erase(found);
  }
  return ::munmap(address, length) == 0 ? TRUE : FALSE;
}

SIZE_T GetLargePageMinimum() { return kLargePage; }
