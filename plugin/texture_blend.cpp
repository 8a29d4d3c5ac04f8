/*
 * Mixes a texture's evaluation into a parameter value after cleaning the texture's answer: NaN
 * colour components become 0, colour channels are held at 0 or above, and alpha is held within [0,
 * 1].
 */
#include "plugin/texture_blend.h"

#include <cmath>

KUtils::Color blendOver(const KUtils::Color& p, const AColor& answer, float amount) {
  const auto number = [](float x) { return std::isnan(x) ? 0.0f : x; };
  const KUtils::Color colour(number(answer.r), number(answer.g), number(answer.b));
  // fmax first: a NaN alpha ends up as 0.
  const float alpha = std::fmin(std::fmax(answer.a, 0.0f), 1.0f);
  // Example: p 0.3, colour 0.2, alpha 0.5 and amount 1 give 0.3 × 0.5 + 0.2 = 0.35.
  return p * (1.0f - alpha * amount) + colour * amount;
}

KUtils::Color blendColor(const Color& p, Texmap* texture, float amount, ShadeContext* sc) {
  const KUtils::Color parameter(p.r, p.g, p.b);
  if (!texture || !sc)
    return parameter;
  const AColor c = texture->EvalColor(*sc);
  return blendOver(parameter, AColor(std::fmax(c.r, 0.0f), std::fmax(c.g, 0.0f), std::fmax(c.b, 0.0f), c.a), amount);
}

float blendFloat(float v, Texmap* texture, float amount, ShadeContext* sc) {
  if (!texture || !sc)
    return v;
  // Unlike a colour, the mono value is neither cleaned nor clamped here, so a NaN from the texture
  // passes straight through.
  return v * (1.0f - amount) + texture->EvalMono(*sc) * amount;
}

float blendUnitFloat(float v, Texmap* texture, float amount, ShadeContext* sc) {
  // fmax first: a NaN from the texture ends up as 0, not as NaN.
  return std::fmin(std::fmax(blendFloat(v, texture, amount, sc), 0.0f), 1.0f);
}
