#include "lights/smooth_step.h"

SmoothStepShape makeSmoothStepShape(float base, float aCur, float aNext, float aFar) {
  SmoothStepShape step;
  step.base = base;
  step.cur = aCur;
  step.next = aNext;
  const float w = aNext - aCur;
  if (w < 1e-5f) return step;
  const float span = aNext + (aFar - aCur);
  // Knots out of order (a mirrored end) give no tangent: the step becomes a straight line.
  step.s = span > 1e-5f ? w / span : 0.0f;
  const float p1 = aCur + step.s * aNext;
  const float p2 = aNext - step.s * (aFar - aCur);
  step.a = aCur + aNext - p1 - p2;
  step.b = (p1 + p2) / 2.0f - aCur;
  if (std::fabs(step.a) <= 1e-5f) {
    if (std::fabs(step.b) <= 1e-5f) return step;
    step.kind = SmoothStepShape::kLinear;
    step.scale = 0.5f / step.b;
  } else {
    step.kind = SmoothStepShape::kQuadratic;
    step.scale = 1.0f / step.a;
  }
  return step;
}
