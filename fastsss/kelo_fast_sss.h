// The fast subsurface-scattering material: a host material that the renderer shades natively, as three scattering
// lobes (shallow, deep and back) computed per point ("Naive") or read from prepass maps ("Fast").
#pragma once

#include <hostsdk.h>
#include <kelorender.h>

#include "fastsss/fast_sss_bsdf.h"
#include "fastsss/fast_sss_params.h"
#include "fastsss/sss_light_map.h"
#include "plugin/render_mtl_glue.h"
#include "plugin/renderer_only_mtl.h"
#include "plugin/skeleton_plugin.h"

class KeloFastSSS : public SkeletonPlugin<KeloFastSSS, RendererOnlyMtl>, public KUtils::RenderMtlGlue<FastSSSBSDF> {
 public:
  static const TexmapSlot kTexmapSlots[kSlotCount];

  KeloFastSSS();

  // The four slots by their fixed parameters; a name outside them is empty.
  TSTR GetSubTexmapSlotName(int i) override;

  void Update(TimeValue t, Interval& valid) override;
  Interval Validity(TimeValue t) override;
  void Reset() override;

  // The viewport colour: the shallow colour over the deep one, s + (1 - s) d.
  Color GetDiffuse(int = 0, BOOL = FALSE) override;

  // The host's shading goes through the renderer-material part.
  void Shade(ShadeContext& sc) override { KUtils::shadeThroughRenderer(*this, *this, sc); }
  using Mtl::GetInterface;
  void* GetInterface(ULONG id) override;

  ParamDlg* CreateParamDlg(HWND editor, IMtlParams* imp) override;

  // The pools, and for the "Fast" algorithm both maps registered with the renderer, which is asked for a prepass.
  void renderBegin(TimeValue t, KUtils::KeloRenderer* renderer) override;
  void renderEnd(KUtils::KeloRenderer* renderer) override;

  const FastSSSParams& params() const { return params_; }
  const SSSLightMap& lightMap() const { return lightMap_; }
  const SSSLightMap& backScatterMap() const { return backScatterMap_; }
  const KUtils::Table<int, 100>& channelIds() const { return renderChannels; }

 protected:
  // The lobe colours, the rough diffuse that stands for them towards the lighting, and how the point is shaded.
  void setupBSDF(FastSSSBSDF& bsdf, KUtils::KeloContext& rc, int flags) override;

 private:
  FastSSSParams params_;
  SSSLightMap lightMap_{this};
  SSSLightMap backScatterMap_{this};
};
