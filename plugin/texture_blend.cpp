#include "plugin/texture_blend.h"

#include <cmath>

KUtils::Color blendColor(const Color& p, Texmap* texture, float amount, ShadeContext* sc) {
  const KUtils::Color parameter(p.r, p.g, p.b);
  if (!texture || !sc)
    return parameter;
  const AColor c = texture->EvalColor(*sc);
  const KUtils::Color colour(std::fmax(c.r, 0.0f), std::fmax(c.g, 0.0f), std::fmax(c.b, 0.0f));
  const float alpha = std::fmin(std::fmax(c.a, 0.0f), 1.0f);
  return parameter * (1.0f - alpha * amount) + colour * amount;
}

float blendFloat(float v, Texmap* texture, float amount, ShadeContext* sc) {
  if (!texture || !sc)
    return v;
  return v * (1.0f - amount) + texture->EvalMono(*sc) * amount;
}

float blendUnitFloat(float v, Texmap* texture, float amount, ShadeContext* sc) {
  // fmax first: a NaN from the texture ends up as 0, not as NaN.
  return std::fmin(std::fmax(blendFloat(v, texture, amount, sc), 0.0f), 1.0f);
}
