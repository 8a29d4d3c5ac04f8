#include "win/memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace {

TEST(VirtualMemory, LargePagesAreAlignedZeroedAndReleasedWhole) {
  const SIZE_T large = GetLargePageMinimum();
  ASSERT_GT(large, 0u);
  for (const DWORD type : {DWORD(MEM_COMMIT | MEM_RESERVE), DWORD(MEM_COMMIT | MEM_RESERVE | MEM_LARGE_PAGES)}) {
    SCOPED_TRACE(type);
    auto* bytes = static_cast<unsigned char*>(VirtualAlloc(nullptr, 2 * large, type, PAGE_READWRITE));
    ASSERT_NE(bytes, nullptr);
    if (type & MEM_LARGE_PAGES) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % large, 0u);
    }
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[2 * large - 1], 0);
    bytes[2 * large - 1] = 7;
    EXPECT_FALSE(VirtualFree(bytes, 2 * large, MEM_RELEASE));  // a release names no size
    EXPECT_TRUE(VirtualFree(bytes, 0, MEM_RELEASE));
    EXPECT_FALSE(VirtualFree(bytes, 0, MEM_RELEASE));  // already released
  }
}

// How many of the small pages of [start, start + size) are present.
size_t presentPages(void* start, SIZE_T size) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> present((size + page - 1) / page);
  if (mincore(start, size, present.data()) != 0)
    return ~size_t(0);
  size_t count = 0;
  for (const unsigned char p : present)
    count += p & 1;
  return count;
}

// A reader writes its array as it decodes; memory made present before that is paid for even when the
// file turns out broken.
TEST(VirtualMemory, PagesBecomePresentOnFirstWrite) {
  const SIZE_T large = GetLargePageMinimum();
  for (const DWORD type : {DWORD(MEM_COMMIT | MEM_RESERVE), DWORD(MEM_COMMIT | MEM_RESERVE | MEM_LARGE_PAGES)}) {
    SCOPED_TRACE(type);
    auto* bytes = static_cast<unsigned char*>(VirtualAlloc(nullptr, 4 * large, type, PAGE_READWRITE));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(presentPages(bytes, 4 * large), 0u);
    bytes[0] = 1;
    const size_t present = presentPages(bytes, 4 * large);
    EXPECT_GE(present, 1u);
    EXPECT_LE(present, large / static_cast<size_t>(sysconf(_SC_PAGESIZE)));  // at most the one large page written
    EXPECT_TRUE(VirtualFree(bytes, 0, MEM_RELEASE));
  }
}

TEST(VirtualMemory, RequestsThePlatformDoesNotServeAreRefused) {
  const SIZE_T large = GetLargePageMinimum();
  EXPECT_EQ(VirtualAlloc(nullptr, large + 4096, MEM_COMMIT | MEM_RESERVE | MEM_LARGE_PAGES, PAGE_READWRITE), nullptr);
  EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE), nullptr);
  EXPECT_EQ(VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_READWRITE), nullptr);
  int local = 0;
  EXPECT_FALSE(VirtualFree(&local, 0, MEM_RELEASE));
}

}  // namespace
