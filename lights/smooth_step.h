// The smooth three-segment step across four knots of an angle table. Where a query lies on it depends on the
// knots' positions only, so the shape of each interval is worked out once when a profile is read and a lookup
// only places its query and blends the four values.
#pragma once

#include <cmath>
#include <cstdint>

struct SmoothStepShape {
  enum Kind : int { kFlat, kLinear, kQuadratic };  // flat: the result is the current knot's value
  Kind kind = kFlat;
  float base = 0.0f;              // the previous knot's position; the others are relative to it
  float cur = 0.0f, next = 0.0f;  // the interval's ends
  float s = 0.0f;                 // tangent scale
  float a = 0.0f, b = 0.0f;       // the curve's position polynomial
  float scale = 0.0f;             // 0.5 / b on a straight step, 1 / a on a curved one
  // Candela offsets of the previous, current, next and second next knots.
  std::int32_t knots[4] = {0, 0, 0, 0};
};

// Positions relative to the previous knot: the current, next and second next.
SmoothStepShape makeSmoothStepShape(float base, float aCur, float aNext, float aFar);

// The curve parameter of a query relative to the previous knot; false where the result is the current value.
inline bool placeOnStep(const SmoothStepShape& step, float q, float& t) {
  if (step.kind == SmoothStepShape::kFlat) return false;
  q = !(q > step.cur) ? step.cur : (q > step.next ? step.next : q);  // interpolates, never extrapolates
  if (step.kind == SmoothStepShape::kLinear) {
    t = (q - step.cur) * step.scale;
    return true;
  }
  const float discriminant = step.b * step.b - (step.cur - q) * step.a;
  if (discriminant < 0.0f) return false;
  t = (std::sqrt(discriminant) - step.b) * step.scale;
  return true;
}

// Four values side by side, one lane each (a GCC vector): a smooth lookup blends its four rows at once.
typedef float FourValues __attribute__((vector_size(16)));

// The blend at curve parameter t of the knots' values: floats, or four rows' values as the lanes of FourValues,
// each lane rounding exactly as a float would.
template <typename Value>
inline Value blendOnStep(const SmoothStepShape& step, float t, Value yPrev, Value yCur, Value yNext, Value yFar) {
  const Value c1 = yCur + step.s * (yNext - yPrev);
  const Value c2 = yNext - step.s * (yFar - yCur);
  const Value l1 = yCur + (c1 - yCur) * t;
  const Value l2 = c2 + (yNext - c2) * t;
  return l1 + (l2 - l1) * t;
}
