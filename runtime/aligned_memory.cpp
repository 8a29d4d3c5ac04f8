/*
 * Aligns blocks by over-allocating with malloc and storing the raw allocation pointer just before
 * the aligned block, where alignedFree reads it back.
 */
#include "runtime/aligned_memory.h"

#include <cstdlib>
#include <cstring>

namespace KUtils {

namespace {

// Room in front of the block for the pointer to the whole allocation.
constexpr uint64_t headerSize = sizeof(void*);

}  // namespace

void* alignInAllocation(void* allocation) {
  const uintptr_t start = reinterpret_cast<uintptr_t>(allocation);
  const uintptr_t residue = start % alignment;
  // A residue of up to 120 leaves at least 8 bytes before the next boundary. A residue of 121
  // would leave only 7, too few for the pointer, so the following boundary is taken instead: 256 −
  // 121 = 135.
  const uintptr_t offset = residue <= alignment - headerSize ? alignment - residue : 2 * alignment - residue;
  unsigned char* block = static_cast<unsigned char*>(allocation) + offset;
  std::memcpy(block - headerSize, &allocation, headerSize);
  return block;
}

void* alignedMalloc(uint64_t size) {
  if (size > UINT64_MAX - alignmentSlack)
    return nullptr;
  void* allocation = std::malloc(size + alignmentSlack);
  return allocation ? alignInAllocation(allocation) : nullptr;
}

void alignedFree(void* block) {
  if (!block)
    return;
  void* allocation;
  std::memcpy(&allocation, static_cast<unsigned char*>(block) - headerSize, headerSize);
  std::free(allocation);
}

}  // namespace KUtils
