// Building one mip level from the level before it: the four-texel average for an exact halving, a
// separable three-tap area filter for other sizes.
#pragma once

#include <kelocore.h>

namespace KUtils {

// The source texels that cover one target texel along one axis, with their area weights.
struct ReduceTaps {
  int index[3];
  float weight[3];
};

// Taps of target position `target` when `sourceSize` texels shrink to `targetSize` (ratio at most 2).
ReduceTaps reduceTaps(int target, int sourceSize, int targetSize);

// fetch(x, y) -> AColor reads the source level; store(x, y, AColor) writes the target level.
template <class Fetch, class Store>
void reduceLevel(int sourceWidth, int sourceHeight, int width, int height, Fetch fetch, Store store) {
  if (width * 2 == sourceWidth && height * 2 == sourceHeight) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        store(x, y, ((fetch(2 * x, 2 * y) + fetch(2 * x + 1, 2 * y)) + fetch(2 * x, 2 * y + 1) +
                     fetch(2 * x + 1, 2 * y + 1)) * 0.25f);
    return;
  }
  for (int y = 0; y < height; ++y) {
    const ReduceTaps rows = reduceTaps(y, sourceHeight, height);
    for (int x = 0; x < width; ++x) {
      const ReduceTaps columns = reduceTaps(x, sourceWidth, width);
      AColor sum(0.0f, 0.0f, 0.0f, 0.0f);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          sum += fetch(columns.index[i], rows.index[j]) * (columns.weight[i] * rows.weight[j]);
      store(x, y, sum);
    }
  }
}

}  // namespace KUtils
