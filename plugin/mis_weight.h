// A lobe's value weighted against light sampling: b p^2 / (q^2 + p^2) for the lobe value b, the density q with which
// the lobe samples that direction, and the light density p. For a lobe sampled by its own value, q = b.
#pragma once

namespace KUtils {

// Where both densities are 0 the light sample carries nothing: the weight is 0 there, not 0/0.
inline float lightSampleValue(float b, float q, float p) {
  const double qq = double(q) * q, pp = double(p) * p;
  return qq + pp > 0.0 ? float(double(b) * pp / (qq + pp)) : 0.0f;
}

inline float lightSampleValue(float b, float p) { return lightSampleValue(b, b, p); }

}  // namespace KUtils
