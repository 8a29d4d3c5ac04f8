// The common layer of the light descriptors.
#include "lightbase/kelo_light_desc.h"

#include <kelorender/kelo_shade_context.h>

#include "lightbase/kelo_light.h"
#include "lightbase/white_brdf.h"

namespace KUtils {

// Implements the descriptor's bridge. Interface lookup answers only the renderer light interface,
// and GetExclList forwards to the light or gives null without one. Update runs the host's update
// before readLight, so enabled reflects the light at that update. Illuminate and getDirectLight
// both give nothing for a disabled or switched-off light. Illuminate serves only renderer shade
// contexts, taking the direction from lightDirection and the colour from bridgedLight against a
// white BRDF, with diffuseCoef fixed at 1.
BaseInterface* KeloLightDesc::GetInterface(Interface_ID id) {
  return id == Interface_ID(KRenderLight::idA, KRenderLight::idB) ? static_cast<KRenderLight*>(this) : nullptr;
}

ExclList* KeloLightDesc::GetExclList() { return light ? light->GetExclList() : nullptr; }

int KeloLightDesc::Update(TimeValue t, const RendContext& rc, RenderGlobalContext* rgc, BOOL shadows,
                          BOOL shadowGeomChanged) {
  ObjLightDesc::Update(t, rc, rgc, shadows, shadowGeomChanged);
  readLight(t, rgc);
  return 1;
}

BOOL KeloLightDesc::Illuminate(ShadeContext& sc, Point3&, ::Color& color, Point3& dir, float& dot_nl,
                               float& diffuseCoef) {
  if (!enabled || !ls.on || sc.ClassID() != Class_ID(KeloShadeContext::classIdA, KeloShadeContext::classIdB))
    return FALSE;
  const KeloContext& rc = *static_cast<KeloShadeContext&>(sc).context;
  Vector l;
  if (!lightDirection(rc, l, dot_nl))
    return FALSE;
  diffuseCoef = 1.0f;
  dir = sc.VectorTo(Point3(l.x, l.y, l.z), REF_WORLD);
  WhiteBRDF white;
  const KUtils::Color c = bridgedLight(rc, white, sc.shadow);
  color = ::Color(c.r, c.g, c.b);
  return TRUE;
}

KUtils::Color KeloLightDesc::getDirectLight(const KeloContext& rc, BRDFSampler& brdf) {
  if (!enabled || !ls.on)
    return KUtils::Color(0.0f);
  const KUtils::Color c = directLight(rc, brdf);
  // Only this path writes the render channels; Illuminate does not.
  writeRenderChannels(rc, c);
  return c;
}

}  // namespace KUtils
