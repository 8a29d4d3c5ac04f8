#include "lights/angle_index.h"

#include <algorithm>

void AngleIndex::build(const std::vector<float>& angles) {
  const int n = int(angles.size());
  const int buckets = std::max(1, 2 * n);
  const double first = angles.front(), width = double(angles.back()) - first;
  start_.assign(std::size_t(buckets), 0);
  lastBucket_ = buckets - 1;
  scale_ = width > 0.0 ? float(buckets / width) : 0.0f;
  int k = 0;
  for (int b = 0; b < buckets; ++b) {
    const double bucketStart = first + width * b / buckets;
    while (k + 1 < n && angles[std::size_t(k) + 1] <= bucketStart) ++k;
    start_[std::size_t(b)] = k;
  }
}
