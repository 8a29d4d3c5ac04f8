/*
 * Checks KeloNormalMap: its parameter block is its one reference and holds the sub-texture and
 * channel, each map colour gives the expected perturbation on a shading point whose U and V have
 * lengths 2 and 3, no map leaves the normal and gives the flat colour, and a degenerate axis or a
 * foreign context is handled.
 */
#include "vectordispl/kelo_normal_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "textures/test_fixed_texmap.h"
#include "vectordispl/class_descs.h"
#include "vectordispl/param_ids.h"
#include "vectordispl/test_shading_point.h"

namespace {

struct Deleter {
  // Host objects are freed by DeleteThis, not delete.
  void operator()(Animatable* a) const { a->DeleteThis(); }
};
using NormalMapPtr = std::unique_ptr<KeloNormalMap, Deleter>;

NormalMapPtr newNormalMap() { return NormalMapPtr(static_cast<KeloNormalMap*>(normalMapClassDesc.Create(FALSE))); }

void expectNear(const Point3& got, const Point3& expected) {
  EXPECT_NEAR(got.x, expected.x, 1e-5f);
  EXPECT_NEAR(got.y, expected.y, 1e-5f);
  EXPECT_NEAR(got.z, expected.z, 1e-5f);
}

TEST(KeloNormalMap, TheBlockIsItsOneReference) {
  NormalMapPtr map = newNormalMap();
  ASSERT_NE(map->GetParamBlock(0), nullptr);
  EXPECT_EQ(map->GetReference(0), map->GetParamBlock(0));
  EXPECT_EQ(map->NumRefs(), 1);
  EXPECT_EQ(map->GetParamBlockByID(0), map->GetParamBlock(0));
  int channel = 0;
  Interval valid = FOREVER;
  map->GetParamBlock(0)->GetValue(pb_normal_map_channel, 0, channel, valid);
  EXPECT_EQ(channel, 1);
  auto* sub = new FixedTexmap(AColor(0.5f, 0.5f, 1.0f, 1.0f));
  // The sub-texture index is ignored: slot 3 sets the one sub-texture.
  map->SetSubTexmap(3, sub);
  EXPECT_EQ(map->GetSubTexmap(0), sub);
  EXPECT_STREQ(map->GetSubTexmapSlotName(0).data(), "Normal map");
  // A reset makes a fresh block, without the sub-texture.
  map->Reset();
  ASSERT_NE(map->GetParamBlock(0), nullptr);
  EXPECT_EQ(map->GetSubTexmap(0), nullptr);
}

// The normal each map colour gives on a basis the texture normalises: U and V of lengths 2 and 3 along x and y.
TEST(KeloNormalMap, ColoursTiltTheNormalAlongTheNormalisedBasis) {
  // k = 1 / sqrt(1.25) normalises the tangent normal (1, 0, 0.5); h = 1 / sqrt(2) normalises (0,
  // 1, 1).
  const float k = 1.0f / std::sqrt(1.25f), h = 1.0f / std::sqrt(2.0f);
  struct Case {
    AColor colour;
    Point3 perturbation;  // the new normal minus N = (0, 0, 1)
  };
  const Case cases[] = {
      {AColor(0.5f, 0.5f, 1.0f, 1.0f), Point3(0, 0, 0)},
      {AColor(1.0f, 0.5f, 0.5f, 1.0f), Point3(k, 0, 0.5f * k - 1.0f)},  // towards U
      {AColor(0.5f, 1.0f, 1.0f, 1.0f), Point3(0, -h, h - 1.0f)},        // green runs against V
      {AColor(0.5f, 0.5f, 0.5f, 1.0f), Point3(0, 0, 0)},                // blue is not remapped
  };
  for (const Case& c : cases) {
    NormalMapPtr map = newNormalMap();
    map->SetSubTexmap(0, new FixedTexmap(c.colour));
    Interval valid = FOREVER;
    map->Update(0, valid);
    ShadingPoint point;
    point.uvw.u = KUtils::Vector(2, 0, 0);
    point.uvw.v = KUtils::Vector(0, 3, 0);
    expectNear(map->EvalNormalPerturb(point.sc), c.perturbation);
  }
}

TEST(KeloNormalMap, WithoutAMapTheNormalStaysAndTheColourIsFlat) {
  NormalMapPtr map = newNormalMap();
  Interval valid = FOREVER;
  map->Update(0, valid);
  ShadingPoint point;
  expectNear(map->EvalNormalPerturb(point.sc), Point3(0, 0, 0));
  const AColor c = map->EvalColor(point.sc);
  EXPECT_EQ(c, AColor(0.5f, 0.5f, 1.0f, 1.0f));
  // The flat colour's mean: (0.5 + 0.5 + 1) / 3.
  EXPECT_NEAR(map->EvalMono(point.sc), 2.0f / 3.0f, 1e-6f);
}

TEST(KeloNormalMap, ADegenerateAxisIsUsedAsItIsAndOtherContextsGetNothing) {
  NormalMapPtr map = newNormalMap();
  map->SetSubTexmap(0, new FixedTexmap(AColor(1.0f, 0.5f, 1.0f, 1.0f)));
  map->SetGBufID(7);
  Interval valid = FOREVER;
  map->Update(0, valid);
  ShadingPoint point;
  point.uvw.u = KUtils::Vector(1e-7f, 0, 0);
  const float k = 1.0f / std::sqrt(2.0f);
  // Colour (1, 0.5, 1) gives (k, 0, k) with k = 1 / sqrt(2); a U of length 1e-7 is under the
  // normalisation threshold and stays short, hence 1e-7 * k in x.
  expectNear(map->EvalNormalPerturb(point.sc), Point3(1e-7f * k, 0, k - 1.0f));
  // The map's G-buffer id reaches the shade context.
  EXPECT_EQ(point.sc.out.gbufId, 7);
  ShadeContext other;
  expectNear(map->EvalNormalPerturb(other), Point3(0, 0, 0));
  // A context without the hit's shade data has no basis to tilt against.
  point.rc.uvwProvider = nullptr;
  expectNear(map->EvalNormalPerturb(point.sc), Point3(0, 0, 0));
}

}  // namespace
