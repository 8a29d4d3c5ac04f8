#include "lights/angle_index.h"

#include <algorithm>
#include <cmath>

namespace {

// Buckets beyond this many per entry cost more memory than the steps they save.
constexpr int kMostBucketsPerEntry = 16;
constexpr double kMostBuckets = 65536.0;

}  // namespace

void AngleIndex::build(const std::vector<float>& angles) {
  *this = AngleIndex();
  const int n = int(angles.size());
  if (n < 2) return;
  const double first = angles.front(), width = double(angles.back()) - first;
  kind_ = kSearch;
  if (!(width > 0.0)) return;
  first_ = angles.front();

  // An even table needs no buckets: the position itself is the guess.
  kind_ = kDirect;
  scale_ = float((n - 1) / width);
  top_ = float(n - 2);
  if (guessesHold(angles)) return;

  // Three buckets to the narrowest interval leave one entry at most within two buckets' reach.
  double narrowest = width;
  for (int k = 0; k + 1 < n; ++k) {
    const double step = double(angles[std::size_t(k) + 1]) - angles[std::size_t(k)];
    if (step > 0.0) narrowest = std::min(narrowest, step);
  }
  const double buckets = std::max(1.0, std::ceil(3.0 * width / narrowest));
  kind_ = kSearch;
  if (buckets > std::min(double(kMostBucketsPerEntry) * n, kMostBuckets)) return;
  kind_ = kBuckets;
  start_.assign(std::size_t(buckets), 0);
  scale_ = float(buckets / width);
  top_ = float(buckets - 1.0);
  int k = 0;
  for (std::size_t b = 0; b < start_.size(); ++b) {
    const double bucketStart = first + width * double(b) / buckets;
    while (k + 2 < n && angles[std::size_t(k) + 1] <= bucketStart) ++k;
    start_[b] = k;
  }
  if (guessesHold(angles)) return;
  kind_ = kSearch;
  start_.clear();
}

bool AngleIndex::guessesHold(const std::vector<float>& angles) const {
  const int n = int(angles.size());
  // At the first entry the answer is 0 even when the next entry repeats it; one step up would miss that.
  if (!(angles[0] < angles[1])) return false;
  // The guess never decreases with the angle, so an interval's ends bound every guess inside it.
  for (int i = 0; i + 1 < n; ++i) {
    const float lo = angles[std::size_t(i)], hi = angles[std::size_t(i) + 1];
    if (!(lo < hi)) continue;  // a repeated entry: its angle belongs to the next interval
    if (guess(lo) < i - 1 || guess(std::nextafter(hi, -INFINITY)) > i + 1) return false;
  }
  return guess(angles.back()) >= n - 2;
}

int AngleIndex::search(const float* t, int n, float a) {
  if (!(a > t[0])) return 0;
  if (a >= t[n - 1]) return n - 1;
  return int(std::upper_bound(t, t + n, a) - t) - 1;
}
