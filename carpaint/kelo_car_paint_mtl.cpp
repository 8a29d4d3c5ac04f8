/*
 * Defines the car paint material: a twelve-slot texture table in row order, a constructor that
 * registers the shared parameter block description, and Update, which recaches the base, flake and
 * coat values, the flake map parameters, the slots and the combined reflection flags once the
 * cached validity lapses. shadingParams turns the caches and textures into one record, with the
 * zero record for a context without textures. setupBSDF hands that record, the flake maps
 * (possibly none after a failed build) and the render channels to a pooled car paint BSDF.
 * GetDiffuse reads the block directly, so it does not wait for Update.
 */
#include "carpaint/kelo_car_paint_mtl.h"

#include "carpaint/class_descs.h"
#include "carpaint/param_blocks.h"
#include "carpaint/param_dlgs.h"
#include "plugin/param_block_registration.h"

namespace {
int pblockDescRegistered = 0;
const TexmapSlotTable kSlotTable(KeloCarPaintMtl::kTexmapSlots);
}  // namespace

// Entry order must match the Row enum; the environment slot alone has no multiplier.
const TexmapSlot KeloCarPaintMtl::kTexmapSlots[kSlotCount] = {
    {pb_texmap_base_color, pb_texmap_base_color_on, pb_texmap_base_color_multiplier, "base_color_texture"},
    {pb_texmap_base_reflection, pb_texmap_base_reflection_on, pb_texmap_base_reflection_multiplier,
     "base_reflection_texture"},
    // The slot name's spelling is the one scenes and scripts know.
    {pb_texmap_base_glossiness, pb_texmap_base_glossiness_on, pb_texmap_base_glossiness_multiplier,
     "basee_glossiness_texture"},
    {pb_texmap_flake_color, pb_texmap_flake_color_on, pb_texmap_flake_color_multiplier, "flake_color_texture"},
    {pb_texmap_flake_glossiness, pb_texmap_flake_glossiness_on, pb_texmap_flake_glossiness_multiplier,
     "flake_glossiness_texture"},
    {pb_texmap_flake_orientation, pb_texmap_flake_orientation_on, pb_texmap_flake_orientation_multiplier,
     "flake_orientation_texture"},
    {pb_texmap_coat_color, pb_texmap_coat_color_on, pb_texmap_coat_color_multiplier, "coat_color_texture"},
    {pb_texmap_coat_strength, pb_texmap_coat_strength_on, pb_texmap_coat_strength_multiplier,
     "coat_strength_texture"},
    {pb_texmap_coat_bump, pb_texmap_coat_bump_on, pb_texmap_coat_bump_multiplier, "coat_bump_texture"},
    {pb_texmap_coat_glossiness, pb_texmap_coat_glossiness_on, pb_texmap_coat_glossiness_multiplier,
     "coat_glossiness_texture"},
    {pb_texmap_environment_override, pb_texmap_environment_override_on, kNoMultiplier,
     "environment_override_texture"},
    {pb_texmap_base_bump, pb_texmap_base_bump_on, pb_texmap_base_bump_multiplier, "base_bump_texture"},
};

KeloCarPaintMtl::KeloCarPaintMtl() : FlakeMaterial(carPaintClassDesc, kSlotTable) {
  initPBlockDescOnce(carPaintParamBlockDesc(), pblockDescRegistered);
  carPaintClassDesc.MakeAutoParamBlocks(this);
}

void KeloCarPaintMtl::Update(TimeValue t, Interval& valid) {
  // Each GetValue narrows ivalid from FOREVER, so the cache lapses at the first time any parameter
  // read here changes.
  if (!ivalid.InInterval(t)) {
    ivalid = FOREVER;
    int traceReflections = 0, baseTrace = 0, flakeTrace = 0, coatTrace = 0;
    pblock->GetValue(pb_trace_reflections, t, traceReflections, ivalid);
    updateOptionsAndFlakeLayer(t);
    pblock->GetValue(pb_base_color, t, baseColor, ivalid);
    pblock->GetValue(pb_base_reflection, t, baseReflection, ivalid);
    pblock->GetValue(pb_base_glossiness, t, baseGlossiness, ivalid);
    pblock->GetValue(pb_base_trace_reflections, t, baseTrace, ivalid);
    pblock->GetValue(pb_flake_trace_reflections, t, flakeTrace, ivalid);
    updateFlakeMapParams(t);
    pblock->GetValue(pb_coat_color, t, coatColor, ivalid);
    pblock->GetValue(pb_coat_strength, t, coatStrength, ivalid);
    pblock->GetValue(pb_coat_glossiness, t, coatGlossiness, ivalid);
    pblock->GetValue(pb_coat_trace_reflections, t, coatTrace, ivalid);
    updateTexmapSlots(t);
    reflectionFlags = 0;
    // Bit 0 base, bit 1 flakes, bit 2 coat, all zero while the main switch is off. With tracing,
    // base and coat on, the flags are 1 | 4 = 5; the sum of 1 and 2 never carries, so + acts as |.
    if (traceReflections) reflectionFlags = ((baseTrace ? 1 : 0) + (flakeTrace ? 2 : 0)) | (coatTrace ? 4 : 0);
  }
  valid &= ivalid;
}

CarPaintShadingParams KeloCarPaintMtl::shadingParams(const KUtils::KeloContext& rc) const {
  if (rc.flags & KUtils::RC_NO_TEXTURES)
    return untexturedShadingParams();
  ShadeContext* sc = rc.getShadeContext();
  CarPaintShadingParams params;
  params.baseColor = colorRow(baseColorRow, baseColor, sc);
  params.baseReflection = unitRow(baseReflectionRow, baseReflection, sc);
  params.baseGlossiness = unitRow(baseGlossinessRow, baseGlossiness, sc);
  fillFlakeLayer(params, sc, flakeColorRow, environmentRow);
  params.coatColor = colorRow(coatColorRow, coatColor, sc);
  params.coatStrength = unitRow(coatStrengthRow, coatStrength, sc);
  params.reflectionFlags = reflectionFlags;
  // Glossiness passes through unitRow like strength; the tests expect both to end in [0, 1].
  params.coatGlossiness = unitRow(coatGlossinessRow, coatGlossiness, sc);
  params.coatBumpNormal = bumpRow(coatBumpRow, rc);
  // Both bump modes are set to use the bump normals just computed from the context.
  params.coatBumpMode = CarPaintShadingParams::useBumpNormal;
  params.baseBumpNormal = bumpRow(baseBumpRow, rc);
  params.baseBumpMode = CarPaintShadingParams::useBumpNormal;
  return params;
}

void KeloCarPaintMtl::setupBSDF(KUtils::CarPaintBSDF& bsdf, KUtils::KeloContext& rc, int) {
  // The record goes straight into the BSDF; init then gets the flake maps, which are null with
  // zero cells after a failed build.
  bsdf.params = shadingParams(rc);
  bsdf.init(rc, flakeMaps.binCount(), flakeMaps.maps(), flakeMaps.orientationTable(), flakeMaps.cellsPerSide(),
            flakeFiltering);
  bsdf.setRenderChannels(renderChannels);
}

// Reads the block at time 0, not the cached baseColor, and drops the validity, so a change shows
// before Update runs.
Color KeloCarPaintMtl::GetDiffuse(int, BOOL) {
  Color color;
  Interval unused;
  pblock->GetValue(pb_base_color, 0, color, unused);
  return color;
}

ParamDlg* KeloCarPaintMtl::CreateParamDlg(HWND editor, IMtlParams* imp) {
  return new KeloCarPaintMtlParamDlg(this, editor, imp);
}
