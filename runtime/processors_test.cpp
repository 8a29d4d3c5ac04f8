#include "runtime/processors.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Read by a static initialiser of this file, which may run before any of the runtime's own.
const int processorsAtStartUp = KUtils::getNumProcessors();

TEST(Processors, TheCountIsTheSystemsAlsoInStaticInitialisers) {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  EXPECT_GE(KUtils::getNumProcessors(), 1);
  EXPECT_EQ(KUtils::getNumProcessors(), static_cast<int>(info.dwNumberOfProcessors));
  EXPECT_EQ(processorsAtStartUp, KUtils::getNumProcessors());
}

}  // namespace
