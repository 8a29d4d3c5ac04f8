// The renderer-material glue's parts that do not depend on the BSDF type.
#include "plugin/render_mtl_glue.h"

namespace KUtils {

void reportBSDFPoolExhausted(const KeloContext& rc, const char* reason) {
  if (KeloLog* log = rc.getLog())
    log->warning(1, 0, "No memory for more BSDFs (%s): points of this material shade without one\n",
                 reason ? reason : "");
}

void shadeThroughRenderer(const MtlBase& mtl, KRenderMtl& renderMtl, ShadeContext& context) {
  if (mtl.GetGBufID() != 0)
    context.SetGBufferID(int(mtl.GetGBufID()));
  renderMtl.shade(context);
}

}  // namespace KUtils
