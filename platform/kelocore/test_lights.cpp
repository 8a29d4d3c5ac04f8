// The renderer's point and directional lights.
#include "kelocore/test_lights.h"

#include <cmath>

#include "kelocore/context.h"

namespace KUtils {

Color TestLight::directLight(const KeloContext& rc, BRDFSampler& brdf) {
  Vector dir;
  double distance = 0.0;
  Color light;
  if (!sample(rc.hitPoint, dir, distance, light) || light.maxComponent() <= 0.0f)
    return Color(0.0f);
  // What a BRDF reflects is in proportion to the light it is given, so the shadow can dim the answer; a light that
  // the BRDF reflects nothing of (one behind the surface, say) needs no shadow ray.
  Color origLight = light;
  const Color reflected = brdf.eval(rc, dir, light, origLight, deltaLightDensity, EVAL_DIFFUSE | EVAL_SPECULAR);
  return reflected != Color(0.0f) ? reflected * rc.traceShadow(dir, distance) : reflected;
}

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
