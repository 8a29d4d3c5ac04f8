// Finds the entry of an ascending angle table at or below an angle in constant time: a guess from the angle's
// position on the table (directly on an even table, through equal-width buckets on an uneven one) is at most
// one entry off, so comparing both neighbours of the guess at once finds the entry without the dependent loads
// of a binary search, which dominate a candela lookup.
#pragma once

#include <vector>

class AngleIndex {
 public:
  // angles: non-empty, ascending (equal neighbours allowed).
  void build(const std::vector<float>& angles);

  // The last entry at or below a; 0 at or below the table's first entry (and for NaN), the last entry above it.
  int find(const float* t, int n, float a) const {
    if (kind_ == kOneEntry) return 0;
    if (kind_ == kSearch) return search(t, n, a);
    const int k = guess(a);
    // Both neighbours are read at once: when the first lies above a, so does the second.
    const int entry = k + int(t[k + 1] <= a) - int(t[k] > a);
    return entry > 0 ? entry : 0;
  }

 private:
  enum Kind : int { kOneEntry, kDirect, kBuckets, kSearch };

  // An entry within one of the answer, at most n - 2. The position is held on the table as a float first, so
  // that angles far outside it (and NaN) land on an end instead of overflowing the conversion.
  int guess(float a) const {
    float x = (a - first_) * scale_;
    x = x > 0.0f ? x : 0.0f;
    x = x < top_ ? x : top_;
    return kind_ == kDirect ? int(x) : start_[std::size_t(int(x))];
  }

  static int search(const float* t, int n, float a);
  // Whether every angle from below the table to above it gets a guess within one of its entry.
  bool guessesHold(const std::vector<float>& angles) const;

  Kind kind_ = kOneEntry;
  float first_ = 0.0f, scale_ = 0.0f;
  float top_ = 0.0f;        // the largest position: n - 2 directly, the last bucket through buckets
  std::vector<int> start_;  // each bucket's last entry at or below its start, at most n - 2
};
