/*
 * Checks that applyBumpNormal replaces the context's normal only in useBumpNormal mode, whatever
 * the normal flip is. Also checks that a default parameter record starts with both bumps off, no
 * environment override and no reflection flags.
 */
#include "carpaint/car_paint_shading_params.h"

#include <gtest/gtest.h>

namespace KUtils {
namespace {

// The bump normal is built in the context's orientation: the normal flip changes nothing here.
TEST(ApplyBumpNormal, ModesAndTheNormalFlip) {
  struct Case {
    int mode;
    int normalFlip;
    Vector expected;
  };
  const Vector before(0.0f, 0.0f, 1.0f);
  // A unit vector (0.36 + 0.64 = 1), expected back exactly as given.
  const Vector bump(0.6f, 0.0f, 0.8f);
  // Each mode is paired with each flip; only the mode decides the result.
  const Case cases[] = {{CarPaintShadingParams::noBump, 0, before},
                        {CarPaintShadingParams::noBump, 1, before},
                        {CarPaintShadingParams::useBumpNormal, 0, bump},
                        {CarPaintShadingParams::useBumpNormal, 1, bump}};
  for (const Case& c : cases) {
    KeloContext rc;
    rc.normal = before;
    rc.normalFlip = c.normalFlip;
    applyBumpNormal(rc, bump, c.mode);
    EXPECT_EQ(rc.normal, c.expected) << c.mode << " " << c.normalFlip;
  }
}

TEST(CarPaintShadingParams, StartsWithoutBumpsOrOverride) {
  const CarPaintShadingParams params;
  EXPECT_EQ(params.coatBumpMode, CarPaintShadingParams::noBump);
  EXPECT_EQ(params.baseBumpMode, CarPaintShadingParams::noBump);
  EXPECT_EQ(params.environmentOverride, nullptr);
  EXPECT_EQ(params.reflectionFlags, 0);
}

}  // namespace
}  // namespace KUtils
