#include "win/memory.h"

#include <gtest/gtest.h>

#include <cstdint>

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

TEST(VirtualMemory, RequestsThePlatformDoesNotServeAreRefused) {
  const SIZE_T large = GetLargePageMinimum();
  EXPECT_EQ(VirtualAlloc(nullptr, large + 4096, MEM_COMMIT | MEM_RESERVE | MEM_LARGE_PAGES, PAGE_READWRITE), nullptr);
  EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE), nullptr);
  EXPECT_EQ(VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_READWRITE), nullptr);
  int local = 0;
  EXPECT_FALSE(VirtualFree(&local, 0, MEM_RELEASE));
}

}  // namespace
