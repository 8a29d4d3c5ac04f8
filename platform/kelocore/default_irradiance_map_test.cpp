#include <kelocore.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace KUtils {
namespace {

// A packed word whose channels read back as the bytes themselves (exponent byte 135: scale 1).
uint32_t wordOf(int r, int g, int b, int exponentByte = 135) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(exponentByte) << 24;
}

// Answers a grey value, the x coordinate of the point times 10, and counts its calls with and without a record.
struct GradientSampler : IrradianceSampler {
  explicit GradientSampler(float r) : radius(r) {}
  Color sample(Color& out, const Vector& position, const Vector&, IrradianceSample* record) override {
    const int v = int(std::lround(position.x * 10.0f));
    out = Color(float(v));
    if (record) {
      record->color = wordOf(v, v, v);
      ++stored;
    } else {
      ++computed;
    }
    return out;
  }
  float getRadius() override { return radius; }
  float radius;
  int stored = 0, computed = 0;
};

IrradianceMapSettings settings(int interpolationSamples, int minRate, int maxRate) {
  IrradianceMapSettings s;
  s.setInt(IrradianceMapSettings::interpolationSamplesWord, interpolationSamples);
  s.setInt(IrradianceMapSettings::minRateWord, minRate);
  s.setInt(IrradianceMapSettings::maxRateWord, maxRate);
  return s;
}

struct MapFixture : ::testing::Test {
  std::unique_ptr<IrradianceMap, void (*)(IrradianceMap*)> map{newDefaultIrradianceMap(), deleteDefaultIrradianceMap};
  KeloContext rc;

  MapFixture() { rc.normal = Vector(0.0f, 0.0f, 1.0f); }

  Color at(float x, IrradianceSampler& sampler, int passMode, const Vector& normal = Vector(0.0f, 0.0f, 1.0f)) {
    rc.passMode = passMode;
    rc.hitPoint = TracePoint(x, 0.0, 0.0);
    rc.normal = normal;
    Color out;
    return map->evaluate(out, rc, sampler, 0, Color(1.0f), nullptr);
  }
};

TEST(UnpackSampleColor, BytesScaledByTheExponent) {
  const struct { uint32_t word; Color expected; } cases[] = {
      {0u, Color(0.0f)},
      {wordOf(64, 64, 64, 129), Color(1.0f)},
      {wordOf(64, 32, 16, 128), Color(0.5f, 0.25f, 0.125f)},
      {wordOf(64, 0, 0, 130), Color(2.0f, 0.0f, 0.0f)},
      {wordOf(200, 1, 0, 135), Color(200.0f, 1.0f, 0.0f)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(unpackSampleColor(c.word), c.expected) << std::hex << c.word;
}

TEST_F(MapFixture, PrepassContextsStoreOthersComputeWithoutStoring) {
  map->init(2, settings(8, -1, -1), 1);
  GradientSampler sampler(1.0f);
  EXPECT_EQ(at(0.3f, sampler, PASS_PREPASS), Color(3.0f));
  EXPECT_EQ(at(0.5f, sampler, PASS_FINAL), Color(5.0f));  // not a prepass context
  rc.threadIndex = 2;                                     // a thread the map was not made for
  EXPECT_EQ(at(0.6f, sampler, PASS_PREPASS), Color(6.0f));
  EXPECT_EQ(sampler.stored, 1);
  EXPECT_EQ(sampler.computed, 2);
  EXPECT_EQ(map->sampleCount(), 1u);
  // A black lobe asks nothing.
  Color out(7.0f);
  EXPECT_EQ(map->evaluate(out, rc, sampler, 0, Color(0.0f), nullptr), Color(0.0f));
  EXPECT_EQ(sampler.stored + sampler.computed, 3);
}

TEST_F(MapFixture, FinalPassBlendsTheNearSamplesByDistance) {
  map->init(1, settings(128, 0, 0), 1);
  GradientSampler sampler(1.0f);
  for (float x : {0.0f, 0.2f, 0.5f, 3.0f})
    at(x, sampler, PASS_PREPASS);
  // A sample facing the other way at the same place belongs to the far side.
  at(0.1f, sampler, PASS_PREPASS, Vector(0.0f, 0.0f, -1.0f));
  map->finishPrepass(0x7fff);
  EXPECT_EQ(map->sampleCount(), 5u);
  // At x = 0.1 with radius 1: weights 0.9, 0.9, 0.6 for the values 0, 2, 5.
  const float expected = (0.9f * 0.0f + 0.9f * 2.0f + 0.6f * 5.0f) / 2.4f;
  const Color blended = at(0.1f, sampler, PASS_FINAL);
  EXPECT_NEAR(blended.r, expected, 1e-4f);
  EXPECT_EQ(sampler.computed, 0);
  // Nothing within the radius: the sampler computes the value; the map stays as it is.
  EXPECT_EQ(at(1.7f, sampler, PASS_FINAL), Color(17.0f));
  EXPECT_EQ(at(1.7f, sampler, PASS_PREPASS), Color(17.0f));
  EXPECT_EQ(sampler.computed, 2);
  EXPECT_EQ(map->sampleCount(), 5u);
}

TEST_F(MapFixture, SampleCountAndNearestOnlyLimitTheBlend) {
  // Samples 0, 3 and 6 at distances 0.1, 0.15 and 0.5 from the lookup: weights 0.9, 0.85 and 0.5.
  const struct { int interpolationSamples, interpolate; float expected; } cases[] = {
      {128, 1, (0.85f * 3.0f + 0.5f * 6.0f) / 2.25f},
      {2, 1, (0.85f * 3.0f) / 1.75f},
      {128, 0, 0.0f},
  };
  for (const auto& c : cases) {
    map->init(1, settings(c.interpolationSamples, 0, 0), c.interpolate);
    GradientSampler sampler(1.0f);
    for (float x : {0.0f, 0.25f, 0.6f})
      at(x, sampler, PASS_PREPASS);
    map->finishPrepass(0x7fff);
    EXPECT_NEAR(at(0.1f, sampler, PASS_FINAL).r, c.expected, 1e-4f) << c.interpolationSamples << c.interpolate;
  }
}

TEST_F(MapFixture, OnlyTheLevelsOfTheMaskAreKept) {
  map->init(1, settings(8, -2, 0), 1);
  GradientSampler sampler(1.0f);
  at(0.1f, sampler, PASS_PREPASS);
  map->beginPrepassLevel(1);
  at(0.2f, sampler, PASS_PREPASS);
  at(0.3f, sampler, PASS_PREPASS);
  map->finishPrepass(0x1);
  EXPECT_EQ(map->sampleCount(), 1u);
  EXPECT_EQ(at(0.3f, sampler, PASS_FINAL), Color(1.0f));
}

TEST_F(MapFixture, RatesComeFromTheSettingsWithinBounds) {
  const struct { int minRate, maxRate, expectedMin, expectedMax; } cases[] = {
      {-1, -1, -1, -1}, {-3, 1, -3, 1}, {2, -2, -2, 2}, {-100, 100, -6, 2}};
  for (const auto& c : cases) {
    map->init(1, settings(8, c.minRate, c.maxRate), 1);
    int lo = 99, hi = 99;
    map->getPrepassRates(lo, hi);
    EXPECT_EQ(lo, c.expectedMin);
    EXPECT_EQ(hi, c.expectedMax);
  }
}

// Every render thread stores into its own list while the others store too.
TEST_F(MapFixture, ThreadsStoreTogether) {
  constexpr int threads = 4, perThread = 500;
  map->init(threads, settings(8, 0, 0), 1);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([this, t] {
      KeloContext own;
      own.threadIndex = t;
      own.passMode = PASS_PREPASS;
      own.normal = Vector(0.0f, 0.0f, 1.0f);
      GradientSampler sampler(1.0f);
      for (int i = 0; i < perThread; ++i) {
        own.hitPoint = TracePoint(0.01 * i, double(t), 0.0);
        Color out;
        map->evaluate(out, own, sampler, 0, Color(1.0f), nullptr);
      }
    });
  for (auto& w : workers)
    w.join();
  map->finishPrepass(0x7fff);
  EXPECT_EQ(map->sampleCount(), size_t(threads * perThread));
}

}  // namespace
}  // namespace KUtils
