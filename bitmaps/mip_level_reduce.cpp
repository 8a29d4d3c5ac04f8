#include "bitmaps/mip_level_reduce.h"

#include <algorithm>

namespace KUtils {

ReduceTaps reduceTaps(int target, int sourceSize, int targetSize) {
  const double ratio = static_cast<double>(sourceSize) / targetSize;
  const double inverse = static_cast<double>(targetSize) / sourceSize;
  const double a = target * ratio;
  const double b = a + ratio;
  const int i0 = static_cast<int>(a);
  const int i2 = static_cast<int>(b);
  ReduceTaps taps;
  if (i0 == i2 - 1) {
    taps = {{i0, i2, i2}, {float((i0 + 1 - a) * inverse), float((b - i2) * inverse), 0.0f}};
  } else {
    taps = {{i0, i2 - 1, i2}, {float((i0 + 1 - a) * inverse), float(inverse), float((b - i2) * inverse)}};
  }
  // A tap past the source's end carries no weight; keep its index inside the source.
  for (int& index : taps.index)
    index = std::min(index, sourceSize - 1);
  return taps;
}

}  // namespace KUtils
