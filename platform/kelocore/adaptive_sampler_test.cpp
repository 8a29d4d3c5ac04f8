/*
 * Tests sampleAdaptive with a sampler that records each u and the factor passed to multResult.
 * Zero samples must give black without a call; differing colours must take every stratum once;
 * eight agreeing colours must end the run early; and two keys must give different sequences of u.
 */
#include "kelocore/adaptive_sampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "kelocore/context.h"

namespace KUtils {
namespace {

// Records the sample values it is given and answers a colour made of them.
struct RecordingSampler : AdaptiveColorSampler {
  bool constant = false;
  std::vector<float> us;
  float factor = 0.0f;
  Color sampleColor(const KeloContext&, KeloContext&, float u) override {
    us.push_back(u);
    // A colour equal to u makes the samples differ, so no run stops early; the constant makes all
    // agree.
    return constant ? Color(0.5f) : Color(u);
  }
  float multResult(float f) override {
    factor = f;
    return f;
  }
};

TEST(AdaptiveSampler, ZeroSamplesGiveBlackWithoutAskingTheSampler) {
  RecordingSampler sampler;
  KeloContext rc, sample;
  EXPECT_EQ(sampleAdaptive(sampler, rc, sample, 0, 1.0f), Color(0.0f));
  EXPECT_TRUE(sampler.us.empty());
  EXPECT_EQ(sampler.factor, 0.0f);
}

TEST(AdaptiveSampler, TakesEveryStratumOnceWhileTheSamplesDiffer) {
  RecordingSampler sampler;
  KeloContext rc, sample;
  const Color mean = sampleAdaptive(sampler, rc, sample, 64, 1.7207348e-6f);
  ASSERT_EQ(sampler.us.size(), 64u);
  std::set<int> strata;
  for (float u : sampler.us)
    strata.insert(int(u * 64.0f));
  EXPECT_EQ(strata.size(), 64u);
  // The mean of (k + jitter) / 64 over k = 0 to 63 lies between 2016 / 4096 and 2080 / 4096,
  // within 1/64 of 0.5 whatever the jitter.
  EXPECT_NEAR(mean.r, 0.5f, 1.0f / 64.0f);
  EXPECT_FLOAT_EQ(sampler.factor, 1.0f / 64.0f);
  // The first few samples already spread over the whole range.
  std::set<int> eighths;
  for (size_t i = 0; i < 8; ++i)
    eighths.insert(int(sampler.us[i] * 8.0f));
  // The stratum step near 0.618 of the count spreads the first eight samples over at least six of
  // the eight eighths.
  EXPECT_GE(eighths.size(), 6u);
}

TEST(AdaptiveSampler, StopsEarlyWhereTheFirstSamplesAgree) {
  RecordingSampler sampler;
  sampler.constant = true;
  KeloContext rc, sample;
  // The constant colour agrees, so the run stops at the eighth sample and the factor is 1/8.
  EXPECT_EQ(sampleAdaptive(sampler, rc, sample, 64, 47137.668f), Color(0.5f));
  EXPECT_EQ(sampler.us.size(), 8u);
  EXPECT_FLOAT_EQ(sampler.factor, 1.0f / 8.0f);
  // Fewer samples than the first run: all are taken.
  sampler.us.clear();
  sampleAdaptive(sampler, rc, sample, 3, 47137.668f);
  EXPECT_EQ(sampler.us.size(), 3u);
}

TEST(AdaptiveSampler, KeysPickIndependentSequences) {
  RecordingSampler a, b;
  KeloContext rc, sample;
  sampleAdaptive(a, rc, sample, 4, 1.0f);
  sampleAdaptive(b, rc, sample, 4, 2.0f);
  EXPECT_NE(a.us, b.us);
}

}  // namespace
}  // namespace KUtils
