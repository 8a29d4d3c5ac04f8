// Finds the entry of an ascending angle table at or below an angle in constant time: buckets of equal width
// over the table each remember the entry at their start, so a lookup reads one bucket and steps at most a few
// entries instead of a binary search whose dependent loads dominate a candela lookup.
#pragma once

#include <vector>

class AngleIndex {
 public:
  // angles: non-empty, ascending (equal neighbours allowed).
  void build(const std::vector<float>& angles);

  // The last entry at or below a; 0 below the table (and for NaN), the last entry above it.
  int find(const float* t, int n, float a) const {
    if (!(a > t[0])) return 0;
    if (a >= t[n - 1]) return n - 1;
    const int bucket = int((a - t[0]) * scale_);
    int k = start_[bucket < lastBucket_ ? bucket : lastBucket_];
    if (narrow_) {
      // At most one entry lies between a bucket's start and the angle, even when rounding picked the
      // neighbouring bucket: one step either way, taken without a branch that random directions mispredict.
      k -= int(t[k] > a);
      return k + int(t[k + 1] <= a);
    }
    while (k > 0 && t[k] > a) --k;  // rounding at a bucket's edge
    while (t[k + 1] <= a) ++k;      // stops below n - 1 since a < t[n - 1]
    return k;
  }

 private:
  std::vector<int> start_;
  float scale_ = 0.0f;
  int lastBucket_ = 0;
  bool narrow_ = false;  // buckets at most a third of the narrowest interval wide
};
