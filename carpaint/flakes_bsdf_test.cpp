/*
 * Tests the flake layer against flake maps whose content is known: HandMadeMaps fills every texel
 * of each map with one value, FlakePoint places a shading point and calls init, and each test then
 * reads the flake arrays and the through-weight, or drives eval, getNewContext and setupContext.
 * init must run before any of the sampler calls, and setupContext only works on a child that
 * getNewContext returned for the same point. One test instead builds real maps with FlakesMap from
 * one seed and checks that its simple and directional maps give the layer the same flakes. The
 * sampling tests check that sampled densities match eval's lobe and that a white flake reflects no
 * more energy than it receives.
 */
#include "carpaint/flakes_bsdf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "bitmaps/mip_map_bmp_buf.h"
#include "bitmaps/pixels/pixel_types.h"
#include "carpaint/flakes_map.h"
#include "carpaint/lobe_test_support.h"

namespace KUtils {
namespace {

// Used only to turn the grid's second coordinate into an azimuth in reflectedEnergy.
constexpr float pi = 3.14159265f;
// Cells per map side handed to init; the hand-made maps are 4 * cells = 16 texels square.
constexpr int cells = 4;

// Flake maps made by hand: every map is one texel value all over, so that any filtered lookup answers it.
class HandMadeMaps {
 public:
  // The map of simple filtering: one flake normal and its coverage.
  static HandMadeMaps simple(const AColor& texel) {
    HandMadeMaps maps;
    maps.add(texel);
    return maps;
  }

  // The maps of directional filtering: bin -> value, and the coverage map's value.
  static HandMadeMaps directional(const std::map<int, float>& bins, float coverage) {
    // Bin b goes into channel b % 4 of map b / 4. For example, bin 5 lands in map 1's g and bin 22
    // in map 5's b, which is what DirectionalMapsGiveTheirBinsAsFlakes reads back. Bins missing
    // from the map stay 0 in every channel.
    HandMadeMaps maps;
    for (int m = 0; m < flakeOrientationBins / 4; ++m) {
      float channels[4] = {};
      for (int c = 0; c < 4; ++c)
        if (auto it = bins.find(4 * m + c); it != bins.end())
          channels[c] = it->second;
      maps.add(AColor(channels[0], channels[1], channels[2], channels[3]));
    }
    // The coverage map comes after all the bin maps, at index flakeOrientationBins / 4, and holds
    // the coverage in all four channels.
    maps.add(AColor(coverage, coverage, coverage, coverage));
    return maps;
  }

  // The map pointers in the order they were added, which is the layout init expects for the
  // filtering in use.
  MipMapBmpFloatBuf* const* pointers() const { return pointers_.data(); }
  // A map's value as the 8-bit texels store it.
  AColor stored(int map) const { return buffers_[size_t(map)]->getTexel(0, 0); }

 private:
  // Every texel gets the same value. prepareLevels then builds the mip levels, so a lookup at any
  // level and footprint returns that value.
  void add(const AColor& texel) {
    auto buffer = std::make_unique<MipMapBmpBuf<RGB32Bmp>>();
    buffer->setSize(4 * cells, 4 * cells);
    for (int y = 0; y < 4 * cells; ++y)
      for (int x = 0; x < 4 * cells; ++x)
        buffer->setTexel(x, y, texel);
    buffer->prepareLevels();
    pointers_.push_back(buffer.get());
    buffers_.push_back(std::move(buffer));
  }

  // buffers_ owns the maps and pointers_ views them. Because the vector holds unique_ptrs, the
  // views stay valid when it grows.
  std::vector<std::unique_ptr<MipMapBmpBuf<RGB32Bmp>>> buffers_;
  std::vector<MipMapBmpFloatBuf*> pointers_;
};

// A shading point on the plane z = 0 with the tangent frame of the map along the axes.
struct FlakePoint : ShadingPoint {
  FlakeMappingFrame lookup;
  CarPaintShadingParams params;
  FlakeOrientationTable table = makeFlakeOrientationTable();

  // The frame is the identity, so the tangent-space directions used by the tests are also the
  // directions in rc's space.
  explicit FlakePoint(float theta = 0.5f) : ShadingPoint(theta) {
    rc.hasRayDerivs = 1;
    lookup.uvw = Vector(0.3f, 0.6f, 0.0f);
    lookup.footprint = Vector(0.01f, 0.01f, 0.0f);
    lookup.tangent = Vector(1.0f, 0.0f, 0.0f);
    lookup.bitangent = Vector(0.0f, 1.0f, 0.0f);
    lookup.normal = Vector(0.0f, 0.0f, 1.0f);
    params.flakeColor = Color(1.0f);
    params.flakeGlossiness = 0.6f;
    // Full orientation: a flake's normal is its bin's direction.
    // DirectionalMapsGiveTheirBinsAsFlakes sets 0.5 to get the halfway normal.
    params.flakeOrientation = 1.0f;
    params.flakeScale = 0.25f;
    // With 3 subdivisions, a final pass gives 9 samples, as SampleCountAndEnvironmentOverride
    // expects.
    params.subdivs = 3;
    params.cutoffThreshold = 0.001f;
    // Only the flakes reflect, so the default point traces flake reflections and getNewContext can
    // return a child.
    params.reflectionFlags = CarPaintShadingParams::flakesReflect;
  }

  Color setUp(FlakesBSDF& bsdf, const HandMadeMaps& maps, int filtering, int opaque = 0) {
    // Starting at -1 makes it visible whether init wrote the weight at all.
    Color weight(-1.0f);
    // Simple filtering gets a bin count of 0, the same as FlakesMap gives for its simple map.
    bsdf.init(weight, lookup, rc, params, filtering ? flakeOrientationBins : 0, maps.pointers(), &table, cells,
              filtering, opaque);
    return weight;
  }
};

// The simple map's texel of a tangent-space direction, with its coverage.
AColor simpleTexel(const Vector& dir, float coverage) {
  // x and y are stored from [-1, 1] as [0, 1], while z is stored as is, the same encoding
  // FlakesMap::writeTexel uses.
  return AColor(0.5f * dir.x + 0.5f, 0.5f * dir.y + 0.5f, dir.z, coverage);
}

// The lobe value the layer gives a light direction: eval with white light from a light that is never sampled.
float evalValue(FlakesBSDF& bsdf, const KeloContext& rc, const Vector& dir) {
  Color light(1.0f), orig(1.0f);
  // eval answers colour * light * value / 2, so doubling it with a white flake and white light
  // leaves the lobe value. A delta light density keeps the flakes' own sampling density from
  // weighting the result down.
  return 2.0f * bsdf.eval(rc, dir, light, orig, deltaLightDensity, EVAL_SPECULAR).r;
}

TEST(FlakesBSDF, NoCoveringFlakeGivesNoFlakesAndPassesTheRest) {
  // One case with simple filtering and zero coverage, and two with directional filtering and no
  // bins set. The 0.25 coverage case shows that coverage with no bins still makes no flakes but
  // does hold light back.
  const struct { int filtering; float coverage; } cases[] = {{0, 0.0f}, {1, 0.0f}, {1, 0.25f}};
  for (const auto& c : cases) {
    FlakePoint fp;
    const HandMadeMaps maps = c.filtering ? HandMadeMaps::directional({}, c.coverage)
                                          : HandMadeMaps::simple(AColor(0.5f, 0.5f, 1.0f, c.coverage));
    FlakesBSDF bsdf;
    const Color weight = fp.setUp(bsdf, maps, c.filtering);
    EXPECT_EQ(bsdf.flakeCount, 0) << c.filtering;
    // The expected coverage is the 8-bit stored value, not 0.25. With simple filtering the texel's
    // alpha is 0 here.
    const float coverage = c.filtering ? maps.stored(flakeOrientationBins / 4).r : 0.0f;
    EXPECT_FLOAT_EQ(weight.r, 1.0f - coverage) << c.filtering << " " << c.coverage;
    EXPECT_EQ(bsdf.getTransparency(fp.rc), weight);
    EXPECT_EQ(bsdf.reflectionColor, Color(0.0f));
    EXPECT_EQ(evalValue(bsdf, fp.rc, Vector(0.0f, 0.0f, 1.0f)), 0.0f);
    int samplerId = 0;
    // With no flakes there is nothing to trace, so no child context is made.
    EXPECT_EQ(bsdf.getNewContext(fp.rc, samplerId, 1), nullptr);
  }
}

TEST(FlakesBSDF, DirectionalMapsGiveTheirBinsAsFlakes) {
  FlakePoint fp;
  fp.params.flakeOrientation = 0.5f;
  fp.params.flakeColor = Color(0.8f, 0.4f, 0.2f);
  const HandMadeMaps maps = HandMadeMaps::directional({{5, 1.0f}, {22, 0.5f}}, 1.0f);
  FlakesBSDF bsdf;
  const Color weight = fp.setUp(bsdf, maps, 1);
  ASSERT_EQ(bsdf.flakeCount, 2);
  const int bins[2] = {5, 22};
  // The stored, 8-bit values of bin 5 (map 1, g) and bin 22 (map 5, b), near 1 and 0.5.
  const float weights[2] = {maps.stored(1).g, maps.stored(5).b};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(bsdf.flakeBins[i], bins[i]);
    EXPECT_FLOAT_EQ(bsdf.flakeWeights[i], weights[i]);
    // Half way from the shading normal to the bin's direction.
    const Vector dir = flakeOrientationDirection(fp.table[size_t(bins[i])]);
    // Shading normal (0, 0, 1) moved halfway towards the bin's direction, then normalised.
    const Vector expected = normalize(Vector(0.5f * dir.x, 0.5f * dir.y, 1.0f + 0.5f * (dir.z - 1.0f)));
    EXPECT_NEAR(bsdf.flakeNormals[i].x, expected.x, 1e-5f) << bins[i];
    EXPECT_NEAR(bsdf.flakeNormals[i].y, expected.y, 1e-5f) << bins[i];
    EXPECT_NEAR(bsdf.flakeNormals[i].z, expected.z, 1e-5f) << bins[i];
    EXPECT_FLOAT_EQ(bsdf.flakeColors[i].r, 0.8f * weights[i]);
    EXPECT_FLOAT_EQ(bsdf.flakeColors[i].b, 0.2f * weights[i]);
  }
  EXPECT_FLOAT_EQ(bsdf.weightSum, weights[0] + weights[1]);
  // 0.8 * (1 + 0.5) = 1.2 is clamped to 1, while b stays 0.2 * 1.5 = 0.3.
  EXPECT_FLOAT_EQ(bsdf.reflectionColor.r, 1.0f);  // clamped
  EXPECT_FLOAT_EQ(bsdf.reflectionColor.b, 0.2f * (weights[0] + weights[1]));
  // Full coverage lets nothing through to the layers below.
  EXPECT_EQ(weight, Color(0.0f));
}

TEST(FlakesBSDF, SimpleMapGivesOneFlakeThinnedByItsCoverageUnlessOpaque) {
  // The direction of bin 7 is written into the simple map, yet the single flake still reports bin
  // 0.
  const Vector dir = flakeOrientationDirection(makeFlakeOrientationTable()[7]);
  for (int opaque = 0; opaque < 2; ++opaque) {
    FlakePoint fp;
    fp.params.flakeColor = Color(0.5f);
    const HandMadeMaps maps = HandMadeMaps::simple(simpleTexel(dir, 0.6f));
    const float coverage = maps.stored(0).a;
    FlakesBSDF bsdf;
    const Color weight = fp.setUp(bsdf, maps, 0, opaque);
    ASSERT_EQ(bsdf.flakeCount, 1);
    EXPECT_EQ(bsdf.flakeBins[0], 0);
    EXPECT_FLOAT_EQ(bsdf.flakeWeights[0], coverage);
    // The 8-bit texels hold the normal to about one part in 128.
    EXPECT_NEAR(bsdf.flakeNormals[0].x, dir.x, 1e-2f);
    EXPECT_NEAR(bsdf.flakeNormals[0].y, dir.y, 1e-2f);
    EXPECT_NEAR(bsdf.flakeNormals[0].z, dir.z, 1e-2f);
    EXPECT_FLOAT_EQ(weight.r, 1.0f - coverage);
    // When opaque, colorScale = 1 / coverage undoes the weight, so the colour stays 0.5. Otherwise
    // it is 0.5 * 0.6 (as stored).
    EXPECT_FLOAT_EQ(bsdf.flakeColors[0].r, opaque ? 0.5f : 0.5f * coverage);
    EXPECT_EQ(bsdf.getTransparency(fp.rc), opaque ? Color(0.0f) : weight);
    Color light(1.0f), orig(1.0f);
    bsdf.eval(fp.rc, Vector(0.0f, 0.0f, 1.0f), light, orig, 1.0f, EVAL_SPECULAR);
    // eval scales the light passed in by the through-weight. Opaque flakes pass none of it.
    EXPECT_EQ(light, opaque ? Color(0.0f) : weight);
    EXPECT_EQ(orig, light);
  }
}

TEST(FlakesBSDF, NoMapsLetEverythingThrough) {
  FlakePoint fp;
  FlakesBSDF bsdf;
  Color weight(-1.0f);
  // With null maps and a null table every weight passes and nothing is read.
  bsdf.init(weight, fp.lookup, fp.rc, fp.params, 0, nullptr, nullptr, cells, 0, 1);
  EXPECT_EQ(weight, Color(1.0f));
  EXPECT_EQ(bsdf.flakeCount, 0);
  EXPECT_EQ(bsdf.reflectionColor, Color(0.0f));
  // Directional filtering without the table or with bins the table does not hold reads no maps.
  const HandMadeMaps maps = HandMadeMaps::directional({{3, 1.0f}}, 1.0f);
  // Directional filtering without the orientation table reads no maps.
  bsdf.init(weight, fp.lookup, fp.rc, fp.params, flakeOrientationBins, maps.pointers(), nullptr, cells, 1, 0);
  EXPECT_EQ(bsdf.flakeCount, 0);
  // Twice the bins the table holds reads no maps either, and the weight stays 1.
  bsdf.init(weight, fp.lookup, fp.rc, fp.params, 2 * flakeOrientationBins, maps.pointers(), &fp.table, cells, 1, 0);
  EXPECT_EQ(bsdf.flakeCount, 0);
  EXPECT_EQ(weight, Color(1.0f));
}

TEST(FlakesBSDF, WithoutTexturesThereAreNoFlakesAndNothingPasses) {
  FlakePoint fp;
  fp.rc.flags = RC_NO_TEXTURES;
  const HandMadeMaps maps = HandMadeMaps::directional({{3, 1.0f}}, 1.0f);
  FlakesBSDF bsdf;
  // With textures off, init reads no flakes and answers 0, so nothing passes to the layers below
  // either.
  EXPECT_EQ(fp.setUp(bsdf, maps, 1), Color(0.0f));
  EXPECT_EQ(bsdf.flakeCount, 0);
  EXPECT_EQ(bsdf.reflectionColor, Color(0.0f));
}

TEST(FlakesBSDF, SetUpKeepsNothingOfAnEarlierPoint) {
  FlakePoint fp;
  FlakesBSDF bsdf;
  fp.setUp(bsdf, HandMadeMaps::directional({{3, 1.0f}, {9, 1.0f}}, 1.0f), 1);
  ASSERT_EQ(bsdf.flakeCount, 2);
  // A point with no bins must clear the two flakes, their weight sum and the summed colour left by
  // the previous point.
  fp.setUp(bsdf, HandMadeMaps::directional({}, 0.0f), 1);
  EXPECT_EQ(bsdf.flakeCount, 0);
  EXPECT_EQ(bsdf.weightSum, 0.0f);
  EXPECT_EQ(bsdf.reflectionColor, Color(0.0f));
  // Even when the next point has no maps at all.
  fp.setUp(bsdf, HandMadeMaps::directional({{3, 1.0f}}, 1.0f), 1);
  Color weight;
  // The no-maps path must reset the arrays too.
  bsdf.init(weight, fp.lookup, fp.rc, fp.params, 0, nullptr, nullptr, cells, 0, 0);
  EXPECT_EQ(bsdf.reflectionColor, Color(0.0f));
  EXPECT_EQ(bsdf.flakeCount, 0);
}

TEST(FlakesBSDF, SampleCountAndEnvironmentOverride) {
  const struct { int passMode, flags, samples; } cases[] = {
      {PASS_FINAL, 0, 9}, {PASS_PREPASS, 0, 0}, {PASS_FINAL, RC_LIGHT_ONLY, 0}};
  for (const auto& c : cases) {
    FlakePoint fp;
    fp.rc.passMode = c.passMode;
    fp.rc.flags = c.flags;
    FlakesBSDF bsdf;
    fp.setUp(bsdf, HandMadeMaps::simple(simpleTexel(Vector(0, 0, 1), 1.0f)), 0);
    EXPECT_EQ(bsdf.getNumSamples(fp.rc), c.samples) << c.passMode << " " << c.flags;
  }
  FlakePoint fp;
  // Any distinct address will do, since the test only compares the pointer after init has copied
  // it into rc.
  Texmap* environment = reinterpret_cast<Texmap*>(&fp);  // only handed on, never used here
  fp.params.environmentOverride = environment;
  fp.params.environmentPriority = 3;
  FlakesBSDF bsdf;
  fp.setUp(bsdf, HandMadeMaps::simple(simpleTexel(Vector(0, 0, 1), 1.0f)), 0);
  EXPECT_EQ(fp.rc.environmentOverride, environment);
  EXPECT_EQ(fp.rc.environmentPriority, 3);
}

TEST(FlakesBSDF, ReflectionChildOnlyWhenTracedAboveTheCutoff) {
  const struct { int reflectionFlags; float cutoff; bool child; } cases[] = {
      {CarPaintShadingParams::flakesReflect, 0.001f, true},
      {CarPaintShadingParams::baseReflects | CarPaintShadingParams::coatReflects, 0.001f, false},
      {CarPaintShadingParams::flakesReflect, 0.6f, false}};
  for (const auto& c : cases) {
    FlakePoint fp;
    fp.params.reflectionFlags = c.reflectionFlags;
    fp.params.cutoffThreshold = c.cutoff;
    fp.params.flakeColor = Color(0.9f, 0.5f, 0.1f);
    FlakesBSDF bsdf;
    fp.setUp(bsdf, HandMadeMaps::simple(simpleTexel(Vector(0, 0, 1), 1.0f)), 0);
    int samplerId = 0;
    KeloContext* child = bsdf.getNewContext(fp.rc, samplerId, 1);
    ASSERT_EQ(child != nullptr, c.child) << c.reflectionFlags << " " << c.cutoff;
    if (!child)
      continue;
    EXPECT_EQ(samplerId, FlakesBSDF::samplerId);
    // The child's flags are compared with the fixed value the layer sets.
    EXPECT_EQ(child->flags, 0x9002 | RC_NO_SPECULAR);
    // The traced rays carry the input flake colour as their weight.
    EXPECT_EQ(child->weight, fp.params.flakeColor);
  }
}

TEST(FlakesBSDF, MirrorFlakesAddNothingToEvalAndSampleTheirMirrorDirection) {
  FlakePoint fp(0.4f);
  // Glossiness 1 gives alpha 0, a mirror lobe.
  fp.params.flakeGlossiness = 1.0f;
  FlakesBSDF bsdf;
  fp.setUp(bsdf, HandMadeMaps::simple(simpleTexel(Vector(0, 0, 1), 1.0f)), 0);
  EXPECT_EQ(bsdf.alpha, 0.0f);
  const Vector& d = fp.rc.rayDir;
  const Vector mirrored(d.x, d.y, -d.z);
  // The mirror direction, the normal and an off-axis direction all give 0: a mirror lobe adds
  // nothing through eval and is reached only by sampling.
  for (const Vector& dir : {mirrored, Vector(0, 0, 1), normalize(Vector(0.3f, 0.1f, 0.9f))}) {
    Color light(1.0f), orig(1.0f);
    const Color result = bsdf.eval(fp.rc, dir, light, orig, 1.0f, EVAL_SPECULAR);
    EXPECT_EQ(result, Color(0.0f));
  }
  int samplerId = 0;
  KeloContext* child = bsdf.getNewContext(fp.rc, samplerId, 1);
  ASSERT_NE(child, nullptr);
  // The density 1e18 marks a mirror sample, as lobe answers for a mirror.
  EXPECT_EQ(bsdf.setupContext(fp.rc, *child, 0.3f, 0), 1.0f);
  EXPECT_EQ(child->sampleDensity, 1e18f);
  // The flake normal is (0, 0, 1) up to 8-bit rounding, so the ray is the view ray with z negated,
  // to within 1e-2.
  EXPECT_NEAR(child->rayDir.x, mirrored.x, 1e-2f);
  EXPECT_NEAR(child->rayDir.z, mirrored.z, 1e-2f);
}

TEST(FlakesBSDF, EvalIsZeroNotNanWhereLobeAndLightDensityAreZero) {
  FlakePoint fp;
  FlakesBSDF bsdf;
  fp.setUp(bsdf, HandMadeMaps::simple(simpleTexel(Vector(0, 0, 1), 1.0f)), 0);
  Color light(1.0f), orig(1.0f);
  // Below the surface the lobe is 0 and the light density is 0 as well; a density weighting
  // written as lobe² / (lobe² + light²) would give 0 / 0 here.
  EXPECT_EQ(bsdf.eval(fp.rc, Vector(0.0f, 0.0f, -1.0f), light, orig, 0.0f, EVAL_SPECULAR), Color(0.0f));
}

// The builder's maps and the layer agree: at every texel centre the directional maps give one whole flake exactly
// where the simple map is covered, and the bin's direction is the normal the simple map holds.
TEST(FlakesBSDF, DirectionalAndSimpleMapsOfOneBuildGiveTheSameFlakes) {
  // 32 texels at FlakesMap's 4 texels per cell give 8 cells per side. The same seed, 7, makes both
  // builds scatter the same flakes.
  constexpr int mapSize = 32;
  ThreadManager manager;
  FlakesMap simple, directional;
  const FlakeDistribution distribution = makeFlakeDistribution(2.0f);
  ASSERT_TRUE(simple.init(0.5f, distribution, &manager, mapSize, 0, 7));
  ASSERT_TRUE(directional.init(0.5f, distribution, &manager, mapSize, 1, 7));
  int covered = 0, uncovered = 0;
  for (int y = 0; y < mapSize; ++y)
    for (int x = 0; x < mapSize; ++x) {
      FlakePoint fp;
      fp.rc.hasRayDerivs = 0;
      const float mapRepeat = float(directional.cellsPerSide()) * fp.params.flakeScale;
      // The coordinates are scaled by cellsPerSide * flakeScale so that each lookup is meant to
      // land on the centre of texel (x, y).
      fp.lookup.uvw = Vector((x + 0.5f) / mapSize * mapRepeat, (y + 0.5f) / mapSize * mapRepeat, 0.0f);
      FlakesBSDF fromSimple, fromBins;
      Color weight;
      fromSimple.init(weight, fp.lookup, fp.rc, fp.params, simple.binCount(), simple.maps(),
                      simple.orientationTable(), simple.cellsPerSide(), 0, 0);
      fromBins.init(weight, fp.lookup, fp.rc, fp.params, directional.binCount(), directional.maps(),
                    directional.orientationTable(), directional.cellsPerSide(), 1, 0);
      if (fromBins.flakeCount == 0) {
        ++uncovered;
        EXPECT_EQ(weight, Color(1.0f));
        EXPECT_EQ(fromSimple.flakeCount, 0) << x << " " << y;
        continue;
      }
      ++covered;
      ASSERT_EQ(fromBins.flakeCount, 1) << x << " " << y;
      EXPECT_EQ(fromBins.flakeWeights[0], 1.0f);
      EXPECT_EQ(weight, Color(0.0f));
      ASSERT_EQ(fromSimple.flakeCount, 1) << x << " " << y;
      EXPECT_EQ(fromSimple.flakeWeights[0], 1.0f);
      // The simple map's 8-bit normal and the bin's exact direction agree to within 1e-3 in their
      // dot product.
      EXPECT_NEAR(dot(fromSimple.flakeNormals[0], fromBins.flakeNormals[0]), 1.0f, 1e-3f) << x << " " << y;
    }
  // Both kinds of texel must occur, or the loop would have checked only one branch.
  EXPECT_GT(covered, 0);
  EXPECT_GT(uncovered, 0);
}

struct SamplingCase {
  float glossiness;
  float viewAngle;
  int bin;  // the flake's orientation; its normal leans away from the shading normal
};

// Glossiness, view angle and flake orientation vary together, from a view along the normal (0) to
// a grazing one (1.3).
const SamplingCase samplingCases[] = {{0.3f, 0.0f, 14}, {0.6f, 0.5f, 21}, {0.8f, 1.0f, 7}, {0.5f, 1.3f, 0}};

// A point seen at the case's angle, covered all over by one white flake of the case's glossiness and orientation.
struct SingleFlake {
  FlakePoint fp;
  FlakesBSDF bsdf;

  explicit SingleFlake(const SamplingCase& c) : fp(c.viewAngle) {
    fp.params.flakeGlossiness = c.glossiness;
    // Coverage 1 and the default white colour leave one flake of weight 1, so its density equals
    // its lobe.
    fp.setUp(bsdf, HandMadeMaps::simple(simpleTexel(flakeOrientationDirection(fp.table[size_t(c.bin)]), 1.0f)), 0);
  }
};

TEST(FlakesBSDF, SampledDensityIsEvalsLobeAtTheSampledDirection) {
  for (const SamplingCase& c : samplingCases) {
    SingleFlake single(c);
    FlakePoint& fp = single.fp;
    FlakesBSDF& bsdf = single.bsdf;
    ASSERT_EQ(bsdf.flakeCount, 1);
    int samplerId = 0;
    KeloContext* child = bsdf.getNewContext(fp.rc, samplerId, 1);
    ASSERT_NE(child, nullptr);
    TestRandom random(5);
    int compared = 0;
    for (int i = 0; i < 2000; ++i) {
      // A fixed seed per sample keeps the run repeatable.
      child->sampleSeed = uint32_t(i) * 2654435761u;
      ASSERT_EQ(bsdf.setupContext(fp.rc, *child, random.next(), 0), 1.0f);
      // Every sample stays on the side of the geometric normal that was hit.
      EXPECT_GE(dot(child->rayDir, fp.rc.geomNormal), 0.0f);
      EXPECT_EQ(child->rayDirCopy, child->rayDir);
      const float value = evalValue(bsdf, fp.rc, child->rayDir);
      // The lobe's own thresholds cut what the sampler still reports.
      if (value == 0.0f || child->sampleDensity >= 1e17f)
        continue;
      ++compared;
      // The sampler's density must match eval's lobe to 0.2%, plus a floor for values near zero.
      EXPECT_NEAR(child->sampleDensity, value, 2e-3f * value + 1e-6f) << c.glossiness << " " << c.viewAngle;
    }
    // At least half of the 2000 samples must be compared, so the skipped cases cannot hide a
    // mismatch.
    EXPECT_GT(compared, 1000) << c.glossiness << " " << c.viewAngle;
  }
}

TEST(FlakesBSDF, FlakeIsChosenByItsShareOfTheWeights) {
  FlakePoint fp;
  const HandMadeMaps maps = HandMadeMaps::directional({{14, 1.0f}, {21, 0.5f}}, 1.0f);
  FlakesBSDF bsdf;
  fp.params.flakeColor = Color(0.8f, 0.4f, 0.2f);
  fp.setUp(bsdf, maps, 1);
  // bsdf's flake colours are already fixed by init; only the single flakes set up later use white.
  fp.params.flakeColor = Color(1.0f);  // the single flakes below measure the lobe alone
  ASSERT_EQ(bsdf.flakeCount, 2);
  // About 1 / (1 + 0.5) ≈ 0.67. Values of u below it pick flake 0 and the rest pick flake 1, and
  // the two values ±1e-3 around it test the boundary.
  const float share0 = bsdf.flakeWeights[0] / bsdf.weightSum;
  int samplerId = 0;
  KeloContext* child = bsdf.getNewContext(fp.rc, samplerId, 1);
  ASSERT_NE(child, nullptr);
  for (const float u : {0.0f, 0.3f, share0 - 1e-3f, share0 + 1e-3f, 0.9f, 0.999f}) {
    const int flake = u < share0 ? 0 : 1;
    const float share = flake == 0 ? share0 : 1.0f - share0;
    ASSERT_EQ(bsdf.setupContext(fp.rc, *child, u, 0), 1.0f);
    // Weight and sample colour together colour the traced light as the flake's colour over its share, once.
    const Color traced = child->weight * child->sampleColor;
    // For example, flake 0 gives 0.8 * w0 / 0.67 ≈ 1.2: the colour is divided by the chance of
    // choosing that flake, and applied only once across weight and sample colour.
    EXPECT_NEAR(traced.r, bsdf.flakeColors[flake].r / share, 1e-5f) << u;
    EXPECT_NEAR(traced.b, bsdf.flakeColors[flake].b / share, 1e-5f) << u;
    // The density is the chosen flake's lobe times its share.
    FlakesBSDF single;
    fp.setUp(single, HandMadeMaps::directional({{bsdf.flakeBins[flake], 1.0f}}, 1.0f), 1);
    const float value = evalValue(single, fp.rc, child->rayDir);
    ASSERT_GT(value, 0.0f) << u;
    EXPECT_NEAR(child->sampleDensity, share * value, 2e-3f * share * value) << u;
  }
}

TEST(FlakesBSDF, EvalWeighsEachFlakeAgainstTheLightByItsShareOfTheSamplingDensity) {
  FlakePoint fp(0.3f);
  FlakesBSDF bsdf;
  fp.setUp(bsdf, HandMadeMaps::directional({{14, 1.0f}, {15, 0.5f}}, 1.0f), 1);
  ASSERT_EQ(bsdf.flakeCount, 2);
  const Vector dir = normalize(Vector(-0.2f, 0.1f, 1.0f));
  const float lightDensity = 1.5f;
  double expected = 0.0;
  for (int i = 0; i < 2; ++i) {
    FlakesBSDF single;
    fp.setUp(single, HandMadeMaps::directional({{bsdf.flakeBins[i], 1.0f}}, 1.0f), 1);
    const double value = evalValue(single, fp.rc, dir);
    // This flake's part of the layer's sampling density: its share of the weights times its own
    // lobe.
    const double density = bsdf.flakeWeights[i] * value / bsdf.weightSum;
    // Each flake adds colour * value / 2, weighted by light² / (density² + light²) against the
    // light's density of 1.5.
    expected += bsdf.flakeColors[i].r * 0.5 * value * lightDensity * lightDensity /
                (density * density + lightDensity * lightDensity);
  }
  ASSERT_GT(expected, 0.0);
  Color light(1.0f), orig(1.0f);
  EXPECT_NEAR(bsdf.eval(fp.rc, dir, light, orig, lightDensity, EVAL_SPECULAR).r, expected, 1e-4 * expected);
}

// Reflected energy of the layer under uniform white light from the upper hemisphere: the mean of 2 eval over
// uniform directions (eval gives colour * light * value / 2, and the value is relative to 2 pi).
double reflectedEnergy(FlakesBSDF& bsdf, const KeloContext& rc) {
  // A 400 × 400 grid of midpoints over sphereDirection's two parameters, with the second spanning
  // a full turn. It is taken as uniform over the upper hemisphere, so the mean is the reflected
  // fraction.
  constexpr int n = 400;
  double sum = 0.0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      sum += evalValue(bsdf, rc, sphereDirection((i + 0.5f) / n, (j + 0.5f) / n * 2.0f * pi));
  return sum / (double(n) * n);
}

TEST(FlakesBSDF, WhiteFlakeReflectsNoMoreEnergyThanArrives) {
  for (const SamplingCase& c : samplingCases) {
    SingleFlake single(c);
    FlakePoint& fp = single.fp;
    FlakesBSDF& bsdf = single.bsdf;
    const double energy = reflectedEnergy(bsdf, fp.rc);
    // 1% is allowed for the grid's error. The lower bound of 0.1 catches a lobe that has vanished.
    EXPECT_LE(energy, 1.01) << c.glossiness << " " << c.viewAngle << " " << c.bin;
    EXPECT_GT(energy, 0.1) << c.glossiness << " " << c.viewAngle << " " << c.bin;
  }
}

TEST(FlakesBSDF, DoubleSidedBackHitReflectsOnTheBack) {
  FlakePoint fp(0.5f);
  fp.rc.hitSide = 1;
  // The ray now comes from below, hitting the back face.
  fp.rc.rayDir = -fp.rc.rayDir;
  fp.params.doubleSided = 1;
  FlakesBSDF bsdf;
  fp.setUp(bsdf, HandMadeMaps::simple(simpleTexel(Vector(0, 0, 1), 1.0f)), 0);
  // A back hit on a double-sided layer serves only the back BRDF.
  EXPECT_EQ(bsdf.getBRDF(BSDF_FRONT), nullptr);
  EXPECT_EQ(bsdf.getBRDF(BSDF_BACK), &bsdf);
  const Vector& d = fp.rc.rayDir;
  // The mirror of the reversed ray lies below the plane and still gets a lobe.
  EXPECT_GT(evalValue(bsdf, fp.rc, Vector(d.x, d.y, -d.z)), 0.0f);
  int samplerId = 0;
  KeloContext* child = bsdf.getNewContext(fp.rc, samplerId, 1);
  ASSERT_NE(child, nullptr);
  for (int i = 0; i < 100; ++i) {
    child->sampleSeed = uint32_t(i) * 2654435761u;
    ASSERT_EQ(bsdf.setupContext(fp.rc, *child, (i + 0.5f) / 100.0f, 0), 1.0f);
    // Samples stay on the back, at or below the geometric normal.
    EXPECT_LE(dot(child->rayDir, fp.rc.geomNormal), 0.0f);
  }
}

}  // namespace
}  // namespace KUtils
