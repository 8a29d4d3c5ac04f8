#include "bitmaps/pixels/chunk_memory.h"

#include <windows.h>

namespace KUtils {

void* allocateZeroedChunk(std::size_t bytes) {
  if (bytes == 0)
    return nullptr;
  const SIZE_T largePage = GetLargePageMinimum();
  if (largePage > 0 && bytes >= largePage) {
    const SIZE_T rounded = (bytes + largePage - 1) / largePage * largePage;
    if (void* chunk = VirtualAlloc(nullptr, rounded, MEM_COMMIT | MEM_RESERVE | MEM_LARGE_PAGES, PAGE_READWRITE))
      return chunk;
  }
  // Large pages may be refused (the system has none left, or the process may not lock them): small ones serve.
  return VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void freeZeroedChunk(void* chunk) {
  if (chunk)
    VirtualFree(chunk, 0, MEM_RELEASE);
}

}  // namespace KUtils
