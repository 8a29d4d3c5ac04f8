/*
 * Checks that each initPBlockDesc call is counted under the descriptor's own address, and that the
 * count asked for without a descriptor grows by one per call.
 */
#include "kelorender/pblock_init.h"

#include "kelorender_control.h"
#include "platform/host/test_classes.h"

#include <gtest/gtest.h>

namespace {

TEST(InitPBlockDesc, CountsEachDescriptor) {
  ParamBlockDesc2 other(1, "other", 0, nullptr, 0, p_end);
  // Read before the calls, since earlier tests may already have counted descriptors.
  const int total = KeloRenderControl::InitPBlockDescCalls();
  EXPECT_EQ(KeloRenderControl::InitPBlockDescCalls(&testBlockDesc), 0);
  initPBlockDesc(testBlockDesc);
  initPBlockDesc(testBlockDesc);
  initPBlockDesc(other);
  EXPECT_EQ(KeloRenderControl::InitPBlockDescCalls(&testBlockDesc), 2);
  EXPECT_EQ(KeloRenderControl::InitPBlockDescCalls(&other), 1);
  EXPECT_EQ(KeloRenderControl::InitPBlockDescCalls(), total + 3);
}

}  // namespace
