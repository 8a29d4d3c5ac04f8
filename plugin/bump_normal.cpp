#include "plugin/bump_normal.h"

#include <cmath>

namespace {

bool isFinite(const KUtils::Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// v divided by its length when that exceeds minLength; in double precision, so that large components cannot
// overflow the length into a zero vector.
KUtils::Vector normalizedAbove(const KUtils::Vector& v, double minLength) {
  const double x = v.x, y = v.y, z = v.z;
  const double length = std::sqrt(x * x + y * y + z * z);
  if (!(length > minLength))
    return v;
  return KUtils::Vector(float(x / length), float(y / length), float(z / length));
}

// The level and code the renderer's log takes ahead of a bump warning.
constexpr int warningLevel = 4;
constexpr int warningCode = 10000;

}  // namespace

KUtils::Vector computeBumpNormal(const KUtils::KeloContext& rc, Texmap* texture, float amount) {
  const KUtils::Vector& N = rc.normal;
  ShadeContext* sc = rc.getShadeContext();
  if (!texture || !sc)
    return N;

  Point3 b = texture->EvalNormalPerturb(*sc) * amount;
  if (!isFinite(KUtils::Vector(b.x, b.y, b.z))) {
    if (KUtils::KeloLog* log = rc.getLog())
      log->warning(warningLevel, warningCode, "Texture \"%s\" returned an invalid bump normal (XYZ %g, %g, %g).\n",
                   texture->GetName().data(), double(b.x), double(b.y), double(b.z));
    b = Point3();
  }
  b = sc->VectorTo(b, REF_WORLD);
  KUtils::Vector n = N + (rc.normalFlip ? -KUtils::Vector(b.x, b.y, b.z) : KUtils::Vector(b.x, b.y, b.z));

  // Never exactly perpendicular to the ray: for a unit ray direction n . D ends up at +1e-6 or -1e-6.
  const KUtils::Vector& D = rc.rayDir;
  const double t = double(n.x) * D.x + double(n.y) * D.y + double(n.z) * D.z;
  if (std::fabs(t) < 1e-6)
    n -= D * float(t > 0.0 ? t - 1e-6 : t + 1e-6);

  n = normalizedAbove(n, 1e-12);
  if (!isFinite(n)) {
    if (KUtils::KeloLog* log = rc.getLog())
      log->warning(warningLevel, warningCode, "Invalid bump normal from texture \"%s\"\n", texture->GetName().data());
    return normalizedAbove(N, 1e-6);
  }
  return n;
}
