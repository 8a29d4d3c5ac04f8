/*
 * Computes the lobe colours from the parameters and the host shade context: each colour is blended
 * with its texture and raised per channel to the colour exponent, then the deep and back lobes are
 * filtered by what the lobes in front leave. Also picks the radius exponent from the bias and
 * decides whether a point is shaded in full.
 */
#include "fastsss/lobe_colors.h"

#include <algorithm>
#include <cmath>

#include "plugin/texture_blend.h"

namespace {

// A NaN fails isfinite and a negative channel would give NaN for a fractional k, for example
// (-0.25)^0.5, so both give 0.
float powerOfChannel(float x, float k) { return std::isfinite(x) && x > 0.0f ? std::pow(x, k) : 0.0f; }

// Each channel of 1 - c, floored at 0, so a channel above 1 leaves nothing, for example 2 leaves
// 0.
KUtils::Color remaining(const KUtils::Color& c) {
  return KUtils::Color(std::max(0.0f, 1.0f - c.r), std::max(0.0f, 1.0f - c.g), std::max(0.0f, 1.0f - c.b));
}

// Flags of rays that are never shaded in full.
constexpr int kSimpleRayFlags = KUtils::RC_AFTER_DIFFUSE | KUtils::RC_LIGHT_ONLY | KUtils::RC_GLOSSY | 0x40000;

}  // namespace

// The two branches meet at bias 0 with exponent 1; bias -3 gives 1 / 4.
float radiusExponent(float bias) { return bias >= 0.0f ? 1.0f + bias : 1.0f / (1.0f - bias); }

KUtils::Color lobeColor(const KUtils::Color& c, Texmap* texture, float m, float k, ShadeContext* sc) {
  const KUtils::Color blended = blendColor(Color(c.r, c.g, c.b), texture, m, sc);
  return KUtils::Color(powerOfChannel(blended.r, k), powerOfChannel(blended.g, k), powerOfChannel(blended.b, k));
}

LobeColors lobeColors(const FastSSSParams& p, ShadeContext* sc) {
  LobeColors lobes;
  const float k = p.colorExponent;
  lobes.shallow = lobeColor(p.shallowColor, p.textures[kShallowSlot], p.multipliers[kShallowSlot], k, sc);
  const KUtils::Color deep = lobeColor(p.deepColor, p.textures[kDeepSlot], p.multipliers[kDeepSlot], k, sc);
  const KUtils::Color back = lobeColor(p.backColor, p.textures[kBackSlot], p.multipliers[kBackSlot], k, sc);
  lobes.deep = deep * remaining(lobes.shallow);
  // The back lobe is filtered by the deep colour before the shallow filter was applied to it, not
  // by lobes.deep.
  lobes.back = back * remaining(lobes.shallow) * remaining(deep);
  return lobes;
}

int simpleShadingFlag(const KUtils::KeloContext& rc) {
  // All four conditions are needed for full shading; a context with no renderer skips the
  // forced-simple check.
  const bool full = (rc.flags & KUtils::RC_CAMERA) && !(rc.flags & kSimpleRayFlags) && rc.diffuseDepth < 1 &&
                    !(rc.renderer && rc.renderer->settings().forceSimpleShading);
  return full ? 0 : 1;
}
