// The sizes of a mip chain: how many levels a picture has and how each level's size follows from the
// one before.
#pragma once

#include <vector>

namespace KUtils {

struct MipLevelSize {
  int width;
  int height;
};

// The chain from a level-0 size. With roundUp each level halves with ceiling, so 1000 x 600 gives
// 11 levels; without it with floor, giving 10. Levels stop once the smaller side reaches 1, and a
// picture whose smaller side is already 1 still gets two levels. No side drops below 1.
std::vector<MipLevelSize> mipLevelSizes(int width, int height, bool roundUp = true);

}  // namespace KUtils
