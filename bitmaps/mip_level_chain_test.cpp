/*
 * Checks mipLevelSizes against whole chains written as text, for ceiling and floor halving, square
 * and odd sizes, and pictures with a side of 1.
 */
#include "bitmaps/mip_level_chain.h"

#include <gtest/gtest.h>

#include <string>

namespace KUtils {
namespace {

// Each size is written as "WxH " with a trailing space, so a whole chain compares as one string.
std::string describe(const std::vector<MipLevelSize>& sizes) {
  std::string text;
  for (const MipLevelSize& size : sizes)
    text += std::to_string(size.width) + "x" + std::to_string(size.height) + " ";
  return text;
}

TEST(MipLevelSizes, CeilingAndFloorChains) {
  const struct {
    int width, height;
    bool roundUp;
    const char* chain;
  } cases[] = {
      {4, 4, true, "4x4 2x2 1x1 "},
      {5, 3, true, "5x3 3x2 2x1 "},
      {1, 1, true, "1x1 1x1 "},
      {1, 7, true, "1x7 1x4 "},
      {1000, 600, true, "1000x600 500x300 250x150 125x75 63x38 32x19 16x10 8x5 4x3 2x2 1x1 "},
      {1000, 600, false, "1000x600 500x300 250x150 125x75 62x37 31x18 15x9 7x4 3x2 1x1 "},
      {5, 3, false, "5x3 2x1 "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(mipLevelSizes(c.width, c.height, c.roundUp)), c.chain) << c.width << "x" << c.height;
  // 512 halves nine times before reaching 1 (512, 256, ..., 2), so the chain holds ten levels.
  EXPECT_EQ(mipLevelSizes(512, 512).size(), 10u);
}

}  // namespace
}  // namespace KUtils
