// Host shading of a renderer material: through its BSDF when the host context is the renderer's own, else black.
#include <kelocore.h>

#include "kelorender/kelo_shade_context.h"
#include "kelorender/render_mtl.h"

void KUtils::KRenderMtl::shade(ShadeContext& context) {
  const int gbufferId = context.out.gbufId;
  context.out.Reset();
  context.out.gbufId = gbufferId;
  if (context.ClassID() != Class_ID(KeloShadeContext::classIdA, KeloShadeContext::classIdB))
    return;
  KeloContext& rc = *static_cast<KeloShadeContext&>(context).context;
  BSDFSampler* bsdf = acquireBSDF(rc, 0);
  if (!bsdf) {
    // No BSDF for this point: it shades black.
    rc.resultColor = Color(0.0f);
    rc.resultTransparency = rc.resultTransparency2 = Color(0.0f);
    rc.resultOpacity = Color(1.0f);
    return;
  }
  bsdf->traceBSDFForward(rc, 1);
  releaseBSDF(rc, bsdf);
  context.out.c = ::Color(rc.resultColor.r, rc.resultColor.g, rc.resultColor.b);
  context.out.t = ::Color(rc.resultTransparency.r, rc.resultTransparency.g, rc.resultTransparency.b);
}
