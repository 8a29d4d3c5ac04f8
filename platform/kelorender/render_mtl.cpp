// Host shading of a renderer material. Shading needs the renderer's own context, which a host shade
// context outside a render does not carry: the point then shades black.
#include "kelorender/render_mtl.h"

#include "host/shade_context.h"

void KUtils::KRenderMtl::shade(ShadeContext& context) {
  const int gbufferId = context.out.gbufId;
  context.out.Reset();
  context.out.gbufId = gbufferId;
}
