// The texture light's descriptor.
#include "lights/texlight/tex_light_desc.h"

#include <cmath>

#include <hostsdk.h>

#include "lights/texlight/kelo_tex_light.h"
#include "lights/texlight/param_ids.h"
#include "plugin/texture_blend.h"

using namespace KUtils;

KeloTexLightObjLightDesc::KeloTexLightObjLightDesc(INode* node, KeloTexLight* light) : KeloLightDesc(node, light) {}

// Colour, enabled and multiplier are read at frame t; intensity, exposure compensation, map
// switch, map, mode and distance are read at time 0 only.
void KeloTexLightObjLightDesc::readLight(TimeValue t, RenderGlobalContext*) {
  IParamBlock2* pb = static_cast<KeloTexLight*>(light)->pblock;
  enabled = pb->GetInt(pb_enabled, t);
  const ::Color c = pb->GetColor(pb_color, t);
  const float intensity = pb->GetFloat(pb_intensity, 0);
  colour = KUtils::Color(c.r, c.g, c.b) * intensity;
  compensateExposure = pb->GetInt(pb_compensate_exposure, 0);
  // The multiplier is a percentage, so 50 becomes 0.5, and 0 drops the map so that it is never
  // evaluated.
  mapMultiplier = pb->GetFloat(pb_light_map_multiplier, t) / 100.0f;
  lightMap = mapMultiplier != 0.0f && pb->GetInt(pb_light_map_on, 0) ? pb->GetTexmap(pb_light_map, 0) : nullptr;
  if (lightMap) {
    Interval valid = FOREVER;
    // The map is updated for t before shading evaluates it.
    lightMap->Update(t, valid);
  }
  mode = pb->GetInt(pb_mode, 0);
  giMinDistance = pb->GetFloat(pb_gi_min_distance, 0);
}

KUtils::Color KeloTexLightObjLightDesc::directLight(const KeloContext& rc, BRDFSampler& brdf) {
  // A global-illumination ray gets nothing in direct-only mode or on a near hit; a camera ray gets
  // nothing in GI-only mode.
  if (rc.flags & RC_AFTER_DIFFUSE) {
    if (mode == kModeDirect)
      return KUtils::Color(0.0f);
    const TracePoint& o = rc.rayOrigin;
    const TracePoint& p = rc.hitPoint;
    // The distance is taken in double. The negated test also gives no light when the distance or
    // the minimum is NaN, and a hit exactly at the minimum gets none (10 against 10).
    const double dx = p.x - o.x, dy = p.y - o.y, dz = p.z - o.z;
    // Near surfaces get their light from the traced rays themselves.
    if (!(double(giMinDistance) < std::sqrt(dx * dx + dy * dy + dz * dz)))
      return KUtils::Color(0.0f);
  } else if (mode == kModeGI) {
    return KUtils::Color(0.0f);
  }
  KUtils::Color c = colour;
  // The map needs the host's view of the point; a context without one lights with the colour alone.
  if (lightMap && mapMultiplier != 0.0f && rc.shadeContext)
    c = blendOver(c, lightMap->EvalColor(*rc.shadeContext), mapMultiplier);
  if (compensateExposure) {
    const KeloColorMapper* mapper = rc.renderer ? rc.renderer->getColorMapper() : nullptr;
    if (mapper) {
      const KUtils::Color e = mapper->getExposure();
      // The exposure is divided out per channel, and a zero channel gives 0, not infinity:
      // exposure (2, 2, 0) turns 3 into (1.5, 1.5, 0).
      c = KUtils::Color(e.r != 0.0f ? c.r / e.r : 0.0f, e.g != 0.0f ? c.g / e.g : 0.0f,
                        e.b != 0.0f ? c.b / e.b : 0.0f);
    }
  }
  KUtils::Color light = c, unshadowed = c;
  // The shadowed and unshadowed light are the same colour, since the light casts no shadows, and
  // only the diffuse part is evaluated.
  return brdf.eval(rc, rc.normal, light, unshadowed, 1e18f, EVAL_DIFFUSE);
}
