// The white BRDF of host illumination queries.
#include "lightbase/white_brdf.h"

#include <algorithm>

namespace KUtils {

Color WhiteBRDF::getDiffuseColor(Color& mult) {
  const Color result = mult;
  mult = Color(0.0f);
  return result;
}

Color WhiteBRDF::eval(const KeloContext& rc, const Vector& dir, Color& light, Color& origLight, float lightDensity,
                      int flags) {
  double c = std::max(0.0, double(rc.normal.x) * dir.x + double(rc.normal.y) * dir.y + double(rc.normal.z) * dir.z);
  Color result;
  if (flags & EVAL_DIFFUSE) {
    if (rc.renderer && rc.renderer->useLightWeighting(rc)) {
      // Weighed against the BRDF's own sampling; where both densities are 0 nothing is left to weigh.
      const double w2 = double(lightDensity) * lightDensity, denom = 4.0 * c * c + w2;
      c = denom > 0.0 ? c * w2 / denom : 0.0;
    }
    result = light * float(c);
  }
  light = origLight = Color(0.0f);
  return result;
}

void WhiteBRDF::traceForward(KeloContext& rc, int allowDiffuse) {
  rc.resultColor = allowDiffuse ? rc.evalLights(*this) : Color(0.0f);
  rc.resultTransparency = rc.resultTransparency2 = Color(0.0f);
  rc.resultOpacity = Color(1.0f);
}

}  // namespace KUtils
