/*
 * Builds the untextured parameter record, and writes a bump normal into a context when its mode
 * asks for it.
 */
#include "carpaint/car_paint_shading_params.h"

CarPaintShadingParams untexturedShadingParams() {
  CarPaintShadingParams params;
  params.flakeScale = 0.01f;
  params.coatGlossiness = 1.0f;
  return params;
}

void applyBumpNormal(KUtils::KeloContext& rc, const KUtils::Vector& normal, int mode) {
  if (mode != CarPaintShadingParams::useBumpNormal)
    return;
  rc.normal = normal;
}
