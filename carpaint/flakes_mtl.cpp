/*
 * Defines the flakes material: a table of four texture slots in row order, a constructor that
 * registers the shared parameter block description and makes the blocks, and Update, which
 * recaches the trace switch, options, flake layer, flake map parameters and slots once the cached
 * validity lapses. Shading builds a record from those caches and sets up a flakes BSDF with the
 * current flake maps, which may be absent.
 */
#include "carpaint/flakes_mtl.h"

#include "carpaint/class_descs.h"
#include "carpaint/flake_mapping_frame.h"
#include "carpaint/param_blocks.h"
#include "carpaint/param_dlgs.h"
#include "plugin/param_block_registration.h"

namespace {
int pblockDescRegistered = 0;
const TexmapSlotTable kSlotTable(FlakesMtl::kTexmapSlots);
}  // namespace

// Entry order must match the Row enum, because a row's index picks its slot. The environment slot
// has no multiplier, and the tests expect its amount to be 1.
const TexmapSlot FlakesMtl::kTexmapSlots[kSlotCount] = {
    {pb_texmap_flake_color, pb_texmap_flake_color_on, pb_texmap_flake_color_multiplier, "flake_color_texture"},
    {pb_texmap_flake_glossiness, pb_texmap_flake_glossiness_on, pb_texmap_flake_glossiness_multiplier,
     "flake_glossiness_texture"},
    {pb_texmap_flake_orientation, pb_texmap_flake_orientation_on, pb_texmap_flake_orientation_multiplier,
     "flake_orientation_texture"},
    {pb_texmap_environment_override, pb_texmap_environment_override_on, kNoMultiplier,
     "environment_override_texture"},
};

FlakesMtl::FlakesMtl() : FlakeMaterial(flakesClassDesc, kSlotTable) {
  initPBlockDescOnce(flakesParamBlockDesc(), pblockDescRegistered);
  flakesClassDesc.MakeAutoParamBlocks(this);
}

void FlakesMtl::Update(TimeValue t, Interval& valid) {
  // Recaches only when t is outside the cached interval. ivalid restarts at FOREVER and each read
  // narrows it, and the caller's interval is cut to that result.
  if (!ivalid.InInterval(t)) {
    ivalid = FOREVER;
    pblock->GetValue(pb_trace_reflections, t, traceReflections, ivalid);
    updateOptionsAndFlakeLayer(t);
    updateFlakeMapParams(t);
    updateTexmapSlots(t);
  }
  valid &= ivalid;
}

CarPaintShadingParams FlakesMtl::shadingParams(const KUtils::KeloContext& rc) const {
  if (rc.flags & KUtils::RC_NO_TEXTURES)
    return untexturedShadingParams();
  CarPaintShadingParams params;
  fillFlakeLayer(params, rc.getShadeContext(), flakeColorRow, environmentRow);
  // Only the flakes can trace here, and only while the switch is on.
  params.reflectionFlags = traceReflections ? CarPaintShadingParams::flakesReflect : 0;
  return params;
}

void FlakesMtl::setupBSDF(KUtils::FlakesBSDF& bsdf, KUtils::KeloContext& rc, int) {
  const CarPaintShadingParams params = shadingParams(rc);
  const FlakeMappingFrame frame = flakeMappingFrame(rc, flakeMappingType, flakeMapChannel);
  KUtils::Color weight;  // what the flakes let through: nothing lies below this material's flakes
  bsdf.init(weight, frame, rc, params, flakeMaps.binCount(), flakeMaps.maps(), flakeMaps.orientationTable(),
            flakeMaps.cellsPerSide(), flakeFiltering, 0);
}

ParamDlg* FlakesMtl::CreateParamDlg(HWND editor, IMtlParams* imp) { return new FlakesMtlParamDlg(this, editor, imp); }
