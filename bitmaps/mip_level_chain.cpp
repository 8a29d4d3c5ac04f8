/*
 * Counts levels by halving the smaller side until it reaches 1, then derives each level's size
 * from the one before by halving both sides.
 */
#include "bitmaps/mip_level_chain.h"

#include <algorithm>

namespace KUtils {

namespace {

int halve(int side, bool roundUp) { return std::max(1, roundUp ? (side + 1) / 2 : side / 2); }

}  // namespace

std::vector<MipLevelSize> mipLevelSizes(int width, int height, bool roundUp) {
  int count = 1;
  for (int m = std::min(width, height); m > 1; m = roundUp ? (m + 1) / 2 : m / 2)
    ++count;
  // A picture with a side of 1 counts one level here and is lifted to two, so 1 x 7 gives 1x7 then
  // 1x4.
  count = std::max(count, 2);
  std::vector<MipLevelSize> sizes;
  sizes.reserve(static_cast<size_t>(count));
  sizes.push_back({width, height});
  for (int l = 1; l < count; ++l)
    sizes.push_back({halve(sizes.back().width, roundUp), halve(sizes.back().height, roundUp)});
  return sizes;
}

}  // namespace KUtils
