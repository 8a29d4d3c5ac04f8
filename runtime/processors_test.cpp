#include "runtime/processors.h"

#include <gtest/gtest.h>

#include <hostsdk_control.h>

namespace {

// A static initialiser of this file, which may run before any of the runtime's own, is the first to ask.
const int processorsAtStartUp = (HostControl::SetProcessorCount(3), KUtils::getNumProcessors());

TEST(Processors, TheCountIsReadOnFirstUseAndKept) {
  EXPECT_EQ(processorsAtStartUp, 3);
  HostControl::SetProcessorCount(5);
  EXPECT_EQ(KUtils::getNumProcessors(), 3);
  HostControl::SetProcessorCount(0);
}

}  // namespace
