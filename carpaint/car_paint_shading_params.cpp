#include "carpaint/car_paint_shading_params.h"

void applyBumpNormal(KUtils::KeloContext& rc, const KUtils::Vector& normal, int mode) {
  if (mode != CarPaintShadingParams::useBumpNormal)
    return;
  rc.normal = rc.normalFlip ? -normal : normal;
}
