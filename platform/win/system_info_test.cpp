/*
 * Checks that GetSystemInfo reports a plausible default and that a test override of the processor
 * count takes effect and can be cleared.
 */
#include "win/system_info.h"

#include "hostsdk_control.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemInfo, ProcessorCountCanBeSetByTests) {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  EXPECT_GE(info.dwNumberOfProcessors, 1u);
  EXPECT_GT(info.dwPageSize, 0u);
  HostControl::SetProcessorCount(3);
  GetSystemInfo(&info);
  EXPECT_EQ(info.dwNumberOfProcessors, 3u);
  // Setting 0 removes the override.
  HostControl::SetProcessorCount(0);
  GetSystemInfo(&info);
  EXPECT_GE(info.dwNumberOfProcessors, 1u);
}

}  // namespace
