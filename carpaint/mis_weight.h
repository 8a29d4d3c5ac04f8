// A lobe's value weighted against light sampling: b p^2 / (b^2 + p^2) for the lobe value b and the light density p.
#pragma once

namespace KUtils {

// Where both are 0 the light sample carries nothing: the weight is 0 there, not 0/0.
inline float lightSampleValue(float b, float p) {
  const double bb = double(b) * b, pp = double(p) * p;
  return bb + pp > 0.0 ? float(double(b) * pp / (bb + pp)) : 0.0f;
}

}  // namespace KUtils
