// The renderer's point and directional lights.
#include "kelocore/test_lights.h"

#include <cmath>

namespace KUtils {

int PointLight::sample(const TracePoint& p, Vector& dir, double& distance, Color& light) const {
  const double dx = position_.x - p.x, dy = position_.y - p.y, dz = position_.z - p.z;
  const double d2 = dx * dx + dy * dy + dz * dz;
  if (d2 <= 0.0)
    return 0;
  distance = std::sqrt(d2);
  dir = Vector(float(dx / distance), float(dy / distance), float(dz / distance));
  light = intensity_ * float(1.0 / d2);
  return 1;
}

int DirectionalLight::sample(const TracePoint&, Vector& dir, double& distance, Color& light) const {
  dir = towards_;
  distance = 1e18;
  light = color_;
  return 1;
}

}  // namespace KUtils
