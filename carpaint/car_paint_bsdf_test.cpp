#include "carpaint/car_paint_bsdf.h"

#include <gtest/gtest.h>

#include <cmath>

#include "carpaint/flake_distribution.h"
#include "carpaint/flakes_map.h"
#include "carpaint/lobe_formulas.h"
#include "carpaint/lobe_test_support.h"
#include "runtime/element_pool.h"
#include "runtime/test_allocation_hooks.h"

namespace KUtils {
namespace {

// The material's defaults, tracing every layer.
CarPaintShadingParams defaultParams() {
  CarPaintShadingParams p;
  p.baseColor = Color(0.3f, 0.4f, 0.5f);
  p.baseReflection = 0.5f;
  p.baseGlossiness = 0.6f;
  p.flakeColor = Color(0.3f, 0.4f, 0.8f);
  p.flakeGlossiness = 0.8f;
  p.flakeOrientation = 0.3f;
  p.coatColor = Color(1.0f);
  p.coatStrength = 0.05f;
  p.subdivs = 8;
  p.cutoffThreshold = 0.001f;
  p.reflectionFlags = 7;
  p.doubleSided = 1;
  p.flakeScale = 0.01f;
  p.coatGlossiness = 1.0f;
  return p;
}

void initWithoutMaps(CarPaintBSDF& bsdf, KeloContext& rc) {
  bsdf.init(rc, 0, nullptr, nullptr, 0, 0);
  ASSERT_EQ(bsdf.getBRDF(BSDF_FRONT), &bsdf);
}

// What reaches the base: the coat's share passed on (the flake layer passes everything without maps).
float baseWeight(const CarPaintBSDF& bsdf) { return bsdf.layerWeight(2).r; }

TEST(CarPaintBSDF, CoatPassesOneMinusItsSchlickReflectance) {
  struct Case {
    float strength, theta, passed;
  };
  const auto schlickPass = [](float strength, float theta) {
    return (1.0f - strength) * (1.0f - std::pow(1.0f - std::cos(theta), 5.0f));
  };
  const Case cases[] = {
      {1.0f, 0.0f, 0.0f}, {1.0f, 0.8f, 0.0f}, {1.0f, 1.5707f, 0.0f},
      {0.0f, 0.0f, 1.0f}, {0.0f, 0.8f, schlickPass(0.0f, 0.8f)}, {0.0f, 1.5707f, schlickPass(0.0f, 1.5707f)},
      {0.05f, 0.5f, schlickPass(0.05f, 0.5f)},
      // Strengths beyond [0, 1] count as their nearest end: nothing negative goes down, nothing above 1 - F.
      {1.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, schlickPass(0.0f, 0.5f)},
  };
  for (const Case& c : cases) {
    ShadingPoint sp(c.theta);
    CarPaintBSDF bsdf;
    bsdf.params = defaultParams();
    bsdf.params.coatStrength = c.strength;
    initWithoutMaps(bsdf, sp.rc);
    EXPECT_NEAR(baseWeight(bsdf), c.passed, 1e-5f) << c.strength << " at " << c.theta;
    EXPECT_NEAR(bsdf.layerWeight(0).r, 1.0f - c.passed, 1e-5f);
  }
  // At grazing view the coat passes nothing.
  ShadingPoint grazing(1.5707963f);
  CarPaintBSDF bsdf;
  bsdf.params = defaultParams();
  bsdf.params.coatStrength = 0.0f;
  initWithoutMaps(bsdf, grazing.rc);
  EXPECT_LT(baseWeight(bsdf), 1e-6f);
}

TEST(CarPaintBSDF, WithoutFlakeMapsTheFlakeLayerPassesEverything) {
  ShadingPoint sp;
  CarPaintBSDF bsdf;
  bsdf.params = defaultParams();
  initWithoutMaps(bsdf, sp.rc);
  EXPECT_EQ(bsdf.flakes.flakeCount, 0);
  EXPECT_EQ(bsdf.layerWeight(1), Color(0.0f));
  EXPECT_EQ(bsdf.layerWeight(2), Color(CarPaintBSDF::coatWeight(sp.rc, 0.05f)));
}

// Each bump reaches only its own layer, the coat's Fresnel term sees the unbumped normal, and the context's shading
// normal is bit for bit what it was.
TEST(CarPaintBSDF, BumpsReachOnlyTheirLayersAndTheContextKeepsItsNormal) {
  const Vector baseBump = normalize(Vector(0.3f, 0.0f, 1.0f)), coatBump = normalize(Vector(-0.2f, 0.4f, 1.0f));
  struct Case {
    int baseMode, coatMode;
  };
  const Case cases[] = {{7, 7}, {6, 7}, {7, 6}, {6, 6}};
  for (const Case& c : cases) {
    for (const int flip : {0, 1}) {
      ShadingPoint sp(0.7f);
      sp.rc.normal = normalize(Vector(0.1f, 0.05f, 1.0f));
      sp.rc.normalFlip = flip;
      const Vector before = sp.rc.normal;
      CarPaintBSDF bsdf;
      bsdf.params = defaultParams();
      bsdf.params.baseBumpNormal = baseBump;
      bsdf.params.baseBumpMode = c.baseMode;
      bsdf.params.coatBumpNormal = coatBump;
      bsdf.params.coatBumpMode = c.coatMode;
      initWithoutMaps(bsdf, sp.rc);
      EXPECT_EQ(sp.rc.normal, before);
      // Every lobe takes the (bumped) context normal as it is, in the context's orientation, flipped or not.
      EXPECT_EQ(bsdf.diffuse.normal, c.baseMode == 6 ? baseBump : before);
      EXPECT_EQ(bsdf.baseReflection.normal, c.baseMode == 6 ? baseBump : before);
      EXPECT_EQ(bsdf.coat.normal, c.coatMode == 6 ? coatBump : before);
      if (c.baseMode == 6) {
        EXPECT_EQ(bsdf.baseBump.getDiffuseNormal(sp.rc), baseBump);
      }
      EXPECT_FLOAT_EQ(baseWeight(bsdf), CarPaintBSDF::coatWeight(sp.rc, 0.05f));
      EXPECT_EQ(bsdf.baseBump.bumpMode, c.baseMode);
      EXPECT_EQ(bsdf.coatBump.bumpMode, c.coatMode);
      EXPECT_EQ(bsdf.baseBump.bsdf, &bsdf.baseLayer);
      EXPECT_EQ(bsdf.coatBump.bsdf, &bsdf.coat);
    }
  }
}

TEST(CarPaintBSDF, BaseReflectionWithoutTracingStillGivesHighlightsAndPassesAllToTheDiffuse) {
  for (const int flags : {0, 7}) {
    ShadingPoint sp(0.5f);
    CarPaintBSDF bsdf;
    bsdf.params = defaultParams();
    bsdf.params.reflectionFlags = flags;
    initWithoutMaps(bsdf, sp.rc);
    // The base layer's diffuse weight: everything without tracing, else what the reflection does not take.
    EXPECT_FLOAT_EQ(bsdf.baseLayer.layerWeight(1).r, flags ? 0.5f : 1.0f);
    const Vector mirrorDir = mirror(sp.rc.rayDir, Vector(0, 0, 1));
    Color light(1.0f), orig(1.0f);
    EXPECT_GT(bsdf.baseReflection.eval(sp.rc, mirrorDir, light, orig, deltaLightDensity, EVAL_SPECULAR).g, 0.1f);
    int samplerId = 0;
    EXPECT_EQ(bsdf.baseReflection.getNewContext(sp.rc, samplerId, 1) != nullptr, flags != 0);
  }
}

TEST(CarPaintBSDF, AnswersAsOneSurface) {
  ShadingPoint sp;
  CarPaintBSDF bsdf;
  bsdf.params = defaultParams();
  initWithoutMaps(bsdf, sp.rc);
  EXPECT_EQ(bsdf.isEnabled(), 1);
  EXPECT_EQ(bsdf.getNumSamples(sp.rc), 0);
  EXPECT_EQ(bsdf.getRenderChannels(), nullptr);
  EXPECT_EQ(bsdf.getNumSubBRDFs(), 3);
  EXPECT_EQ(bsdf.getTransparency(sp.rc), Color(0.0f));
}

// What the BSDF reflects of light arriving evenly from the upper hemisphere: stratified directions, each eval
// answering pi times the BRDF times the cosine.
double reflectedEnergy(CarPaintBSDF& bsdf, const KeloContext& rc) {
  constexpr int n = 200;
  double sum = 0.0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const Vector dir = sphereDirection((float(i) + 0.5f) / n, 6.2831853f * (float(j) + 0.5f) / n);
      Color light(1.0f), orig(1.0f);
      sum += bsdf.eval(rc, dir, light, orig, deltaLightDensity, EVAL_DIFFUSE | EVAL_SPECULAR).g;
    }
  return 2.0 * sum / (double(n) * n);
}

CarPaintShadingParams whiteParams(float coatStrength) {
  CarPaintShadingParams p = defaultParams();
  p.baseColor = p.coatColor = p.flakeColor = Color(1.0f);
  p.baseGlossiness = 0.3f;
  p.coatGlossiness = 0.5f;
  p.coatStrength = coatStrength;
  return p;
}

// A white car paint that traces every layer reflects no more than arrives, from every view direction: the layers
// share the light instead of each taking all of it.
TEST(CarPaintBSDF, WhitePaintReflectsAtMostTheLightArriving) {
  for (const float theta : {0.0f, 0.4f, 0.8f, 1.2f, 1.5f}) {
    for (const float coatStrength : {0.0f, 0.05f, 0.5f, 1.0f}) {
      ShadingPoint sp(theta);
      CarPaintBSDF bsdf;
      bsdf.params = whiteParams(coatStrength);
      initWithoutMaps(bsdf, sp.rc);
      const double reflected = reflectedEnergy(bsdf, sp.rc);
      EXPECT_LE(reflected, 1.0 + 0.02) << "theta " << theta << " coat strength " << coatStrength;
      EXPECT_GT(reflected, 0.0);
    }
  }
}

// The same on and beside real flakes: where a flake covers the point it hides the base, and its colour is not
// counted twice.
TEST(CarPaintBSDF, WhitePaintWithFlakesReflectsAtMostTheLightArriving) {
  ShadingPoint sp(0.6f);
  FlakesMap maps;
  ASSERT_TRUE(maps.init(0.5f, makeFlakeDistribution(2.0f), sp.core.getThreadManager(), 64,
                        FlakesMap::filteringSimple, 3));
  int covered = 0;
  for (int k = 0; k < 16; ++k) {
    // Triplanar on the plane z = 0: the map's coordinates are (0.5 x + 0.5, 0.5 y + 0.5), one map per unit.
    sp.rc.hitPoint = TracePoint(0.11 * k - 0.9, 0.07 * k - 0.5, 0.0);
    CarPaintBSDF bsdf;
    bsdf.params = whiteParams(0.05f);
    bsdf.params.flakeMappingType = FlakeMappingFrame::triplanar;
    bsdf.params.flakeScale = 1.0f / float(maps.cellsPerSide());
    bsdf.init(sp.rc, maps.binCount(), maps.maps(), maps.orientationTable(), maps.cellsPerSide(),
              FlakesMap::filteringSimple);
    ASSERT_EQ(bsdf.getBRDF(BSDF_FRONT), &bsdf);
    covered += bsdf.flakes.flakeCount > 0 ? 1 : 0;
    EXPECT_LE(reflectedEnergy(bsdf, sp.rc), 1.0 + 0.02) << "point " << k;
  }
  EXPECT_GT(covered, 0);
  EXPECT_LT(covered, 16);
}

TEST(CarPaintBSDF, SettingUpAPooledElementAllocatesNothingAfterWarmUp) {
  ShadingPoint sp;
  ElementPool<CarPaintBSDF> pool;
  const auto shade = [&](int i) {
    PoolElement<CarPaintBSDF>* element = pool.take();
    element->params = defaultParams();
    element->params.coatStrength = 0.01f * float(i % 100);
    element->init(sp.rc, 0, nullptr, nullptr, 0, 0);
    Color light(1.0f), orig(1.0f);
    element->getBRDF(BSDF_FRONT);
    element->eval(sp.rc, Vector(0, 0, 1), light, orig, deltaLightDensity, EVAL_DIFFUSE | EVAL_SPECULAR);
    pool.give(element);
  };
  shade(0);
  testAllocation::count = 0;
  testAllocation::counting = true;
  for (int i = 0; i < 1000; ++i)
    shade(i);
  testAllocation::counting = false;
  EXPECT_EQ(testAllocation::count.load(), 0);
}

}  // namespace
}  // namespace KUtils
