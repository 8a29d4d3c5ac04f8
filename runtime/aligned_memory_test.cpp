/*
 * Checks alignInAllocation for each of the 128 start residues against the offset rule. It then
 * checks real blocks from alignedMalloc for several sizes, including 0, and the refusal of sizes
 * that would overflow.
 */
#include "runtime/aligned_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(AlignedMemory, EveryResidueOfTheAllocationGetsTheFirstBoundaryAtLeastEightBytesIn) {
  // Leaves room for any start residue up to 127 plus the farthest offset of 135 bytes.
  alignas(128) unsigned char buffer[2 * KUtils::alignment + KUtils::alignmentSlack];
  for (uintptr_t residue = 0; residue < KUtils::alignment; ++residue) {
    unsigned char* allocation = buffer + residue;
    unsigned char* block = static_cast<unsigned char*>(KUtils::alignInAllocation(allocation));
    // 120 is 128 − 8, so the test expects an 8-byte pointer header.
    const uintptr_t expectedOffset = residue <= 120 ? 128 - residue : 256 - residue;
    EXPECT_EQ(static_cast<uintptr_t>(block - allocation), expectedOffset) << residue;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 128, 0u) << residue;
    EXPECT_GE(block - allocation, 8) << residue;
    EXPECT_LE(block - allocation, 135) << residue;
    void* stored;
    std::memcpy(&stored, block - sizeof(void*), sizeof(void*));
    EXPECT_EQ(stored, allocation) << residue;
  }
}

TEST(AlignedMemory, BlocksAreAlignedAndWholeEvenWhenEmpty) {
  for (uint64_t size : {0u, 1u, 8u, 127u, 128u, 129u, 4096u, 100000u}) {
    unsigned char* block = static_cast<unsigned char*>(KUtils::alignedMalloc(size));
    ASSERT_NE(block, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 128, 0u) << size;
    // Writing every byte checks that the block really holds size bytes; size 0 must still give a
    // non-null block.
    std::memset(block, 0xab, size);
    KUtils::alignedFree(block);
  }
  KUtils::alignedFree(nullptr);
}

TEST(AlignedMemory, ASizeWithNoRoomForTheSlackAnswersNull) {
  EXPECT_EQ(KUtils::alignedMalloc(UINT64_MAX), nullptr);
  // The smallest size for which adding the slack would overflow 64 bits.
  EXPECT_EQ(KUtils::alignedMalloc(UINT64_MAX - KUtils::alignmentSlack + 1), nullptr);
}

}  // namespace
