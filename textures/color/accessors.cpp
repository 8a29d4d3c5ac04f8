/*
 * Provides the colour texture's parameter-block accessors. The gamma accessor keeps the gamma
 * block's mode and value in the process-wide gammaSettings rather than in the block, so every
 * texture reads the same pair. The colour accessor turns the swatch parameter into the three
 * stored channels and back. Set raises the swatch to the power gamma and Get raises the stored
 * channels to 1 / gamma, with swatchGamma choosing the gamma from the owner's gamma block.
 */
#include "textures/color/accessors.h"

#include <cmath>

#include "textures/color/gamma_settings.h"
#include "textures/color/param_ids.h"

PBGammaAccessor gammaAccessor;
PBColorAccessor colorAccessor;

namespace {

// A null owner yields null, which every caller treats as having no block.
IParamBlock2* blockOf(ReferenceMaker* owner, BlockID id) { return owner ? owner->GetParamBlockByID(id) : nullptr; }

}  // namespace

void PBGammaAccessor::Get(PB2Value& v, ReferenceMaker*, ParamID id, int, TimeValue, Interval&) {
  if (id == pb_gamma_correction) v.i = gammaSettings.mode;
  if (id == pb_gamma_value) v.f = gammaSettings.value;
}

void PBGammaAccessor::Set(PB2Value& v, ReferenceMaker*, ParamID id, int, TimeValue) {
  if (id == pb_gamma_correction) gammaSettings.mode = v.i;
  if (id == pb_gamma_value) gammaSettings.value = v.f;
}

float swatchGamma(ReferenceMaker* owner, TimeValue t) {
  IParamBlock2* gamma = blockOf(owner, kGammaBlock);
  if (!gamma) return 1.0f;
  switch (gamma->GetInt(pb_gamma_correction, 0)) {
    case kGammaSpecify:
      return gamma->GetFloat(pb_gamma_value, t);
    case kGammaHost:
      // Host mode gives 1 while the host corrects gamma itself and the display gamma otherwise; an
      // unknown mode or a missing gamma block gives 1.
      return gammaMgr.enable ? 1.0f : gammaMgr.dispGamma;
    default:
      return 1.0f;
  }
}

void PBColorAccessor::Get(PB2Value& v, ReferenceMaker* owner, ParamID id, int, TimeValue t, Interval& valid) {
  IParamBlock2* color = blockOf(owner, kColorBlock);
  if (id != pb_color || !v.p || !color) return;
  float rgb[3] = {0.0f, 0.0f, 0.0f};
  color->GetValue(pb_red, t, rgb[0], valid);
  color->GetValue(pb_green, t, rgb[1], valid);
  color->GetValue(pb_blue, t, rgb[2], valid);
  const float gamma = swatchGamma(owner, t);
  // A gamma of 1e-6 or less, or NaN, leaves the stored channels as they are.
  const float power = gamma > 1e-6f ? 1.0f / gamma : 1.0f;
  if (std::fabs(power - 1.0f) > 1e-6f) {
    for (float& x : rgb) x = signedPow(x, power);
  }
  *v.p = Point3(rgb[0], rgb[1], rgb[2]);
}

// For example, a swatch of 0.5 under gamma 2.2 stores 0.5^2.2 ≈ 0.2176, which Get raises back to
// 0.5.
void PBColorAccessor::Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int, TimeValue t) {
  IParamBlock2* color = blockOf(owner, kColorBlock);
  if (id != pb_color || !v.p || !color) return;
  float rgb[3] = {v.p->x, v.p->y, v.p->z};
  const float gamma = swatchGamma(owner, t);
  if (std::fabs(gamma - 1.0f) > 1e-6f) {
    for (float& x : rgb) x = signedPow(x, gamma);
  }
  color->SetValue(pb_red, t, rgb[0]);
  color->SetValue(pb_green, t, rgb[1]);
  color->SetValue(pb_blue, t, rgb[2]);
}
