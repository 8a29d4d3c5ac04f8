// The car paint's layers, set up for one shading point.
#include "carpaint/car_paint_bsdf.h"

#include <algorithm>
#include <cmath>

#include "carpaint/flake_mapping_frame.h"
#include "carpaint/lobe_formulas.h"

namespace KUtils {

float CarPaintBSDF::coatWeight(const KeloContext& rc, float coatStrength) {
  const float f = std::pow(std::clamp(1.0f - std::fabs(dot(rc.rayDir, rc.normal)), 0.0f, 1.0f), 5.0f);
  // A strength beyond [0, 1] would give the layers below negative light, or the coat more than it meets.
  const float transmitted = 1.0f - std::clamp(coatStrength, 0.0f, 1.0f);
  return transmitted - f * transmitted;
}

void CarPaintBSDF::init(KeloContext& rc, int binCount, MipMapBmpFloatBuf* const* maps,
                        const FlakeOrientationTable* orientationTable, int cellsPerSide, int filtering) {
  const CarPaintShadingParams& p = params;
  const FlakeMappingFrame lookup = flakeMappingFrame(rc, p.flakeMappingType, p.flakeMapChannel);
  const int backNoTrace = p.doubleSided ? 0 : 1;
  const Vector shadingNormal = rc.normal;

  // The base, under its own bump.
  applyBumpNormal(rc, p.baseBumpNormal, p.baseBumpMode);
  diffuse.transparency = Color(0.0f);
  diffuse.diffuseColor = clamp01(p.baseColor);
  // The context's normal is in its own orientation, flipped or not, as every other lobe takes it.
  diffuse.normal = rc.normal;
  diffuse.lightWeighting = rc.renderer ? rc.renderer->useLightWeighting(rc) : 0;
  diffuse.doubleSided = p.doubleSided;
  diffuse.hitSide = rc.hitSide;
  diffuse.enabled = 1;
  baseReflection.init(rc, p.baseColor, Color(1.0f - p.baseReflection), p.baseGlossiness, p.subdivs,
                      p.cutoffThreshold, backNoTrace, p.doubleSided, p.reflectionFlags & CarPaintShadingParams::baseReflects,
                      0);
  baseLayer.setNumBSDFs(rc, 2, 0);
  baseLayer.setTransparency(Color(0.0f));
  baseLayer.setBSDF(0, &baseReflection, Color(0.0f), 0);
  baseLayer.setBSDF(1, &diffuse, Color(0.0f), 0);
  rc.normal = shadingNormal;
  baseBump.bumpNormal = p.baseBumpNormal;
  baseBump.bumpMode = p.baseBumpMode;
  baseBump.brdf = nullptr;
  baseBump.bsdf = &baseLayer;

  Color flakeWeight;
  flakes.init(flakeWeight, lookup, rc, p, binCount, maps, orientationTable, cellsPerSide, filtering, 1);

  // The coat's Fresnel term sees the surface as it is, without the coat's bump.
  const float passedByCoat = coatWeight(rc, p.coatStrength);
  applyBumpNormal(rc, p.coatBumpNormal, p.coatBumpMode);
  coat.init(rc, p.coatColor, Color(0.0f), p.coatGlossiness, p.subdivs, p.cutoffThreshold, backNoTrace, p.doubleSided,
            (p.reflectionFlags & CarPaintShadingParams::coatReflects) ? 1 : 0, 1);
  rc.normal = shadingNormal;
  coatBump.bumpNormal = p.coatBumpNormal;
  coatBump.bumpMode = p.coatBumpMode;
  coatBump.brdf = nullptr;
  coatBump.bsdf = &coat;

  if (p.environmentOverride)
    rc.setEnvironmentOverride(p.environmentOverride, p.environmentPriority, 1);

  setNumBSDFs(rc, 3, 0);
  setTransparency(Color(0.0f));
  setBSDF(0, &coatBump, Color(passedByCoat), 0);
  setBSDF(1, &flakes, flakeWeight, 0);
  setBSDF(2, &baseBump, Color(0.0f), 0);
}

}  // namespace KUtils
