#include <kelocore.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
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

// However the prepass's camera samples were shared among the render threads, and in whatever order each thread came
// to them, the merged map answers bit for bit the same lookups.
TEST(DefaultIrradianceMap, TheMergedMapIsTheSameWhicheverThreadStoredWhat) {
  // Colours that vary in every byte, so that sums taken in another order round differently.
  struct HashSampler : IrradianceSampler {
    Color sample(Color& out, const Vector& p, const Vector&, IrradianceSample* record) override {
      const uint32_t h =
          uint32_t(std::lround(p.x * 1000.0f)) * 2654435761u ^ uint32_t(std::lround(p.y * 1000.0f)) * 40503u;
      const uint32_t word = wordOf(int(h & 0xff) | 1, int(h >> 8 & 0xff), int(h >> 16 & 0xff), 128);
      if (record)
        record->color = word;
      return out = unpackSampleColor(word);
    }
    float getRadius() override { return 2.5f; }
  };
  struct CameraSample {
    int x, y, s;
  };
  constexpr int side = 16, samplesPerPixel = 2;
  std::vector<CameraSample> imageOrder;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      for (int s = 0; s < samplesPerPixel; ++s)
        imageOrder.push_back(CameraSample{x, y, s});
  // Each camera sample stores two samples, one after the other on its thread.
  const auto filled = [&](int threads, const std::vector<CameraSample>& order, auto threadOf) {
    std::unique_ptr<IrradianceMap, void (*)(IrradianceMap*)> map{newDefaultIrradianceMap(), deleteDefaultIrradianceMap};
    map->init(threads, settings(8, 0, 0), 1);
    KeloContext rc;
    rc.passMode = PASS_PREPASS;
    rc.normal = Vector(0.0f, 0.0f, 1.0f);
    HashSampler sampler;
    for (const CameraSample& c : order) {
      rc.threadIndex = threadOf(c);
      rc.pixelX = c.x;
      rc.pixelY = c.y;
      rc.sampleIndex = c.s;
      for (const Vector& offset : {Vector(0.25f * float(c.s), 0.5f * float(c.s), 0.0f), Vector(0.1f, 0.3f, 0.0f)}) {
        rc.hitPoint = TracePoint(Vector(float(c.x), float(c.y), 0.0f) + offset);
        Color out;
        map->evaluate(out, rc, sampler, 0, Color(1.0f), nullptr);
      }
    }
    map->finishPrepass(0x7fff);
    return map;
  };
  const auto lookups = [](IrradianceMap& map) {
    KeloContext rc;
    rc.normal = Vector(0.0f, 0.0f, 1.0f);
    HashSampler sampler;
    std::vector<Color> found;
    for (float y = 0.0f; y < float(side); y += 0.37f)
      for (float x = 0.0f; x < float(side); x += 0.37f) {
        rc.hitPoint = TracePoint(x, y, 0.0);
        Color out;
        found.push_back(map.evaluate(out, rc, sampler, 0, Color(1.0f), nullptr));
      }
    return found;
  };
  const std::vector<Color> oneThread = lookups(*filled(1, imageOrder, [](const CameraSample&) { return 0; }));

  // Three threads taking 4 x 4 tiles in turn, the last tile first.
  std::vector<CameraSample> tilesBackwards = imageOrder;
  const auto tile = [](const CameraSample& c) { return (c.y / 4) * (side / 4) + c.x / 4; };
  std::stable_sort(tilesBackwards.begin(), tilesBackwards.end(),
                   [&](const CameraSample& a, const CameraSample& b) { return tile(a) > tile(b); });
  // Eight threads, each camera sample to any of them, in a shuffled order.
  std::vector<CameraSample> shuffled = imageOrder;
  std::mt19937 random(11);
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  const struct {
    int threads;
    const std::vector<CameraSample>& order;
    std::function<int(const CameraSample&)> threadOf;
  } schedules[] = {
      {3, tilesBackwards, [&](const CameraSample& c) { return tile(c) % 3; }},
      {8, shuffled, [](const CameraSample& c) { return (c.x * 7 + c.y * 3 + c.s) % 8; }},
  };
  for (const auto& schedule : schedules) {
    const std::vector<Color> found = lookups(*filled(schedule.threads, schedule.order, schedule.threadOf));
    ASSERT_EQ(found.size(), oneThread.size());
    EXPECT_EQ(std::memcmp(found.data(), oneThread.data(), found.size() * sizeof(Color)), 0)
        << schedule.threads << " threads";
  }
}

}  // namespace
}  // namespace KUtils
