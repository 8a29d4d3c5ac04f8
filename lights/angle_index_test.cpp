#include "lights/angle_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// What the index must answer: the last entry at or below a, held to the table's ends.
int bracket(const std::vector<float>& t, float a) {
  const int n = int(t.size());
  if (!(a > t[0])) return 0;
  if (a >= t[n - 1]) return n - 1;
  return int(std::upper_bound(t.begin(), t.end(), a) - t.begin()) - 1;
}

std::vector<float> evenly(int n, float first, float last) {
  std::vector<float> t(std::size_t(n), first);
  for (int k = 0; k < n; ++k) t[std::size_t(k)] = first + (last - first) * float(k) / float(std::max(1, n - 1));
  return t;
}

// Every entry, the floats next to it, random angles across and beyond the table and angles far outside it agree
// with a search, for even tables (guessed directly), uneven ones (through buckets), repeated entries (also the
// first), a narrow interval among wide ones (searched) and one entry.
TEST(AngleIndex, FindsTheEntryAtOrBelowLikeASearch) {
  std::vector<std::vector<float>> tables = {
      evenly(1, 0.0f, 0.0f),      evenly(2, 0.0f, 90.0f),      evenly(37, 0.0f, 180.0f),
      evenly(361, 0.0f, 360.0f),  evenly(181, -90.0f, 90.0f),  evenly(2001, 0.0f, 0.1f),
      {0.0f, 0.001f, 90.0f, 180.0f},  // one narrow interval among wide ones
      {0.0f, 5.0f, 5.0f, 10.0f, 90.0f},  // repeated entries
      {0.0f, 0.0f, 10.0f, 20.0f, 30.0f},  // the first entry repeated: 0 there, not 1
      {0.0f, 2.5f, 5.0f, 7.5f, 10.0f, 15.0f, 20.0f, 25.0f, 30.0f, 35.0f, 45.0f, 55.0f, 65.0f, 75.0f, 85.0f, 90.0f},
  };
  std::mt19937 rng(11);
  for (const std::vector<float>& t : tables) {
    AngleIndex index;
    index.build(t);
    const int n = int(t.size());
    std::vector<float> angles;
    for (float a : t) angles.insert(angles.end(), {a, std::nextafter(a, -1e9f), std::nextafter(a, 1e9f)});
    std::uniform_real_distribution<float> spread(t.front() - 10.0f, t.back() + 10.0f);
    for (int k = 0; k < 20000; ++k) angles.push_back(spread(rng));
    angles.insert(angles.end(), {-1e30f, 1e30f, -INFINITY, INFINITY});
    for (float a : angles) ASSERT_EQ(index.find(t.data(), n, a), bracket(t, a)) << "n " << n << " a " << a;
    EXPECT_EQ(index.find(t.data(), n, NAN), 0);
  }
}

}  // namespace
