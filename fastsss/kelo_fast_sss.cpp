/*
 * Implements the fast subsurface-scattering material: its parameter block, its four texture slots,
 * the values Update caches for shading, and its render hooks. When the cached algorithm is the
 * fast one, renderBegin registers the light map and back-scatter map with the renderer's core and
 * asks for a prepass. setupBSDF then fills a FastSSSBSDF for each shading point from the cached
 * parameters and the lobe colours at that point. renderEnd drops the map handles.
 */
#include "fastsss/kelo_fast_sss.h"

#include "fastsss/class_desc.h"
#include "fastsss/lobe_colors.h"
#include "fastsss/param_block.h"
#include "fastsss/param_dlg.h"
#include "plugin/param_block_registration.h"

namespace {
int pblockDescRegistered = 0;
const TexmapSlotTable kSlotTable(KeloFastSSS::kTexmapSlots);
}  // namespace

// Entries run in FastSSSSlot order, bump first, so a slot index reaches that slot's map, switch
// and multiplier parameters.
const TexmapSlot KeloFastSSS::kTexmapSlots[kSlotCount] = {
    {pb_bump, pb_bump_on, pb_bump_multiplier, "Bump"},
    {pb_shallow_texmap, pb_shallow_texmap_on, pb_shallow_texmap_multiplier, "Shallow color"},
    {pb_deep_texmap, pb_deep_texmap_on, pb_deep_texmap_multiplier, "Deep color"},
    {pb_back_texmap, pb_back_texmap_on, pb_back_texmap_multiplier, "Back color"},
};

KeloFastSSS::KeloFastSSS() : SkeletonPlugin(keloFastSSSClassDesc, kSlotTable) {
  // The descriptor is set up before MakeAutoParamBlocks builds pblock from it; every instance
  // shares the same flag.
  initPBlockDescOnce(fastSSSParamBlockDesc(), pblockDescRegistered);
  keloFastSSSClassDesc.MakeAutoParamBlocks(this);
}

TSTR KeloFastSSS::GetSubTexmapSlotName(int i) { return TSTR(kSlotTable.contains(i) ? kSlotTable.slotName(i) : ""); }

void KeloFastSSS::Update(TimeValue t, Interval& valid) {
  // Rereads only when t lies outside the cached validity. Each GetValue then narrows ivalid from
  // FOREVER, and the caller's interval is narrowed in either case.
  if (!ivalid.InInterval(t)) {
    ivalid = FOREVER;
    FastSSSParams& p = params_;
    Color shallow, deep, back;
    float bias = 0.0f;
    pblock->GetValue(pb_trace_depth, t, p.traceDepth, ivalid);
    pblock->GetValue(pb_subdivs, t, p.subdivs, ivalid);
    pblock->GetValue(pb_shallow_radius, t, p.shallowRadius, ivalid);
    pblock->GetValue(pb_shallow_color, t, shallow, ivalid);
    pblock->GetValue(pb_color_multiplier, t, p.colorExponent, ivalid);
    pblock->GetValue(pb_diffuse_roughness, t, p.diffuseRoughness, ivalid);
    pblock->GetValue(pb_deep_radius, t, p.deepRadius, ivalid);
    pblock->GetValue(pb_deep_color, t, deep, ivalid);
    pblock->GetValue(pb_back_radius, t, p.backRadius, ivalid);
    pblock->GetValue(pb_back_color, t, back, ivalid);
    for (int slot = 0; slot < kSlotCount; ++slot)
      updateTexmapSlot(pblock, kTexmapSlots[slot], t, ivalid, p.textures[slot], p.on[slot], p.multipliers[slot]);
    pblock->GetValue(pb_bias, t, bias, ivalid);
    pblock->GetValue(pb_algorithm, t, p.algorithm, ivalid);
    pblock->GetValue(pb_backscatter_depth, t, p.backscatterDepth, ivalid);
    p.shallowColor = KUtils::Color(shallow.r, shallow.g, shallow.b);
    p.deepColor = KUtils::Color(deep.r, deep.g, deep.b);
    p.backColor = KUtils::Color(back.r, back.g, back.b);
    // The bias is kept only as the exponent that radiusExponent derives from it.
    p.radiusExponent = radiusExponent(bias);
  }
  valid &= ivalid;
}

Interval KeloFastSSS::Validity(TimeValue t) {
  Interval scratch = FOREVER;
  Update(t, scratch);
  return ivalid;
}

void KeloFastSSS::Reset() {
  // Emptied so the next Update rereads the restored defaults.
  ivalid.SetEmpty();
  classDesc().Reset(this, TRUE, TRUE);
}

Color KeloFastSSS::GetDiffuse(int, BOOL) {
  Color s, d;
  Interval unused;
  pblock->GetValue(pb_shallow_color, 0, s, unused);
  pblock->GetValue(pb_deep_color, 0, d, unused);
  // Reads at time 0: the shallow colour plus the deep colour showing through it, so shallow 0.5
  // and deep 0.4 give 0.7.
  return Color(s.r + (1.0f - s.r) * d.r, s.g + (1.0f - s.g) * d.g, s.b + (1.0f - s.b) * d.b);
}

void* KeloFastSSS::GetInterface(ULONG id) {
  switch (id) {
    case 0x13072005:
      return static_cast<KUtils::KRenderMtl*>(this);
    case I_SUBMAP:
      return static_cast<ISubMap*>(this);
    default:
      return Mtl::GetInterface(id);
  }
}

ParamDlg* KeloFastSSS::CreateParamDlg(HWND editor, IMtlParams* imp) { return new KeloFastSSSParamDlg(this, editor, imp); }

void KeloFastSSS::renderBegin(TimeValue t, KUtils::KeloRenderer* renderer) {
  RenderMtlGlue::renderBegin(t, renderer);
  // With no renderer the thread count is 0. Handles go back to -1 at every start, so a render
  // without the fast algorithm keeps no handle from an earlier render.
  const int threads = renderer ? renderer->getNumThreads() : 0;
  lightMap_.numThreads = backScatterMap_.numThreads = threads;
  lightMap_.handle = backScatterMap_.handle = -1;
  // Uses the algorithm cached by the last Update.
  if (params_.algorithm == kFastAlgorithm && renderer) {
    KUtils::KeloCore& core = *renderer->getCore();
    lightMap_.handle = core.registerIrradianceMapOwner(&lightMap_);
    backScatterMap_.handle = core.registerIrradianceMapOwner(&backScatterMap_);
    core.settings().prepassRequested = 1;
  }
}

void KeloFastSSS::renderEnd(KUtils::KeloRenderer* renderer) {
  RenderMtlGlue::renderEnd(renderer);
  // The renderer forgets the registrations with the render.
  lightMap_.handle = backScatterMap_.handle = -1;
}

void KeloFastSSS::setupBSDF(FastSSSBSDF& bsdf, KUtils::KeloContext& rc, int) {
  const LobeColors lobes = lobeColors(params_, rc.getShadeContext());
  bsdf.material = this;
  bsdf.shallow = lobes.shallow;
  bsdf.deep = lobes.deep;
  bsdf.back = lobes.back;
  // The same shallow-plus-deep sum that fastEstimate forms as sd.
  bsdf.diffuseColor = lobes.shallow + lobes.deep;
  bsdf.roughness = params_.diffuseRoughness;
  bsdf.lightWeighting = rc.renderer ? rc.renderer->useLightWeighting(rc) : 0;
  bsdf.doubleSided = 0;
  bsdf.simpleShading = simpleShadingFlag(rc);
}
