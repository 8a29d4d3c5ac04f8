/*
 * Checks that DisableThreadLibraryCalls counts calls with a module handle and ignores a null one.
 */
#include "win/module.h"

#include "hostsdk_control.h"

#include <gtest/gtest.h>

namespace {

TEST(Module, DisableThreadLibraryCallsIsCounted) {
  const int before = HostControl::DisableThreadLibraryCallsCalls();
  EXPECT_FALSE(DisableThreadLibraryCalls(nullptr));
  EXPECT_TRUE(DisableThreadLibraryCalls(reinterpret_cast<HMODULE>(0x1000)));
  // Compared with the earlier reading, since the counter is process-wide.
  EXPECT_EQ(HostControl::DisableThreadLibraryCallsCalls(), before + 1);
}

}  // namespace
