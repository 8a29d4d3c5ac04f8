/*
 * Provides the material's lobe at a shading point. It takes light from the renderer only under
 * simple shading. Its forward trace runs the chosen algorithm and copies the result into every
 * render channel the material lists.
 */
#include "fastsss/fast_sss_bsdf.h"

#include "fastsss/fast_estimate.h"
#include "fastsss/kelo_fast_sss.h"
#include "fastsss/naive_scattering.h"


KUtils::Color FastSSSBSDF::eval(const KUtils::KeloContext& rc, const KUtils::Vector& dir, KUtils::Color& light, KUtils::Color& origLight,
                        float lightDensity, int flags) {
  if (!simpleShading)
    return KUtils::Color(0.0f);
  return DiffuseBRDF_roughness::eval(rc, dir, light, origLight, lightDensity, flags);
}

void FastSSSBSDF::traceForward(KUtils::KeloContext& rc, int allowDiffuse) {
  KUtils::Color result(0.0f);
  // Without ray weight, with textures off, or without a material, the point stays black but still
  // opaque.
  if (rc.rayWeight.intensity() >= 1e-6f && !(rc.flags & KUtils::RC_NO_TEXTURES) && material) {
    // Any algorithm value other than the fast one runs the naive estimate.
    result = material->params().algorithm == kFastAlgorithm ? fastEstimate(*this, rc, allowDiffuse)
                                                             : naiveEstimate(*this, rc);
    if (KUtils::RenderChannelWriter* writer = rc.channelWriter) {
      const KUtils::Table<int, 100>& ids = material->channelIds();
      for (int i = 0; i < ids.count(); ++i)
        writer->write(ids[i], result);
    }
  }
  rc.resultColor = result;
  rc.resultTransparency = rc.resultTransparency2 = KUtils::Color(0.0f);
  rc.resultOpacity = KUtils::Color(1.0f);
}
