#include "lights/angle_index.h"

#include <algorithm>
#include <cmath>

namespace {

// Buckets beyond this many per entry cost more memory than the steps they save.
constexpr int kMostBucketsPerEntry = 16;
// Below this many buckets a float bucket number is off by one at most.
constexpr double kMostNarrowBuckets = 65536.0;

}  // namespace

void AngleIndex::build(const std::vector<float>& angles) {
  const int n = int(angles.size());
  const double first = angles.front(), width = double(angles.back()) - first;
  double narrowest = width;
  for (int k = 0; k + 1 < n; ++k) narrowest = std::min(narrowest, double(angles[k + 1]) - angles[k]);
  // Three buckets to the narrowest interval leave one entry at most within two buckets' reach.
  const double narrowBuckets = narrowest > 0.0 ? std::ceil(3.0 * width / narrowest) : 0.0;
  narrow_ = narrowest > 0.0 && narrowBuckets <= std::min(double(kMostBucketsPerEntry) * n, kMostNarrowBuckets);
  const int buckets = narrow_ ? std::max(1, int(narrowBuckets)) : std::max(1, 2 * n);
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
