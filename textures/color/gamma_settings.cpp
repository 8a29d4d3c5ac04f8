/*
 * Holds the process-wide gamma settings, the checks applied to values loaded from a scene, and a
 * power that keeps the sign of its base.
 */
#include "textures/color/gamma_settings.h"

#include <algorithm>
#include <cmath>

GammaSettings gammaSettings;

int loadedGammaMode(int mode) { return mode >= kGammaNone && mode <= kGammaHost ? mode : kGammaNone; }

float loadedGammaValue(float value) {
  // The negated test also catches NaN.
  if (!(value > 0.0f)) return GammaSettings().value;
  return std::min(std::max(value, 1e-6f), 1e6f);
}

float signedPow(float x, float p) { return std::copysign(std::pow(std::fabs(x), p), x); }
