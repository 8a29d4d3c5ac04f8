/*
 * Hands out page-aligned anonymous mappings, which come zero-filled, with MAP_POPULATE bringing
 * every page in before the first write.
 */
#include "bitmaps/chunk_memory.h"

#include <sys/mman.h>

namespace KUtils {

// A request for zero bytes gives null, the same answer as a failed mapping.
void* allocateZeroedChunk(std::size_t bytes) {
  if (bytes == 0)
    return nullptr;
  void* chunk = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  return chunk == MAP_FAILED ? nullptr : chunk;
}

void freeZeroedChunk(void* chunk, std::size_t bytes) {
  if (chunk)
    ::munmap(chunk, bytes);
}

}  // namespace KUtils
