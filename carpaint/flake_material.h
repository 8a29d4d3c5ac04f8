// What the car paint and the flakes material share as host materials: the skeleton answers, the options and the
// flake layer they both cache at Update, the five flake-map parameters under their own validity interval, the
// texture slots, Reset, and the renderer-material interface beside the host material, which only the renderer
// shades.
#pragma once

#include <hostsdk.h>
#include <kelorender.h>

#include "plugin/bump_normal.h"
#include "carpaint/car_paint_shading_params.h"
#include "carpaint/flake_distribution.h"
#include "carpaint/flakes_map.h"
#include "carpaint/material_flake_maps.h"
#include "carpaint/param_ids.h"
#include "plugin/texture_blend.h"
#include "plugin/render_mtl_glue.h"
#include "plugin/renderer_only_mtl.h"
#include "plugin/skeleton_plugin.h"

// RenderPart: the renderer-material part, the glue with the pools of the material's BSDF.
template <class Derived, int SlotCount, class RenderPart>
class FlakeMaterial : public SkeletonPlugin<Derived, RendererOnlyMtl>, public RenderPart {
  using Skeleton = SkeletonPlugin<Derived, RendererOnlyMtl>;

 public:
  static constexpr int kSlotCount = SlotCount;

  FlakeMaterial(ClassDesc2& classDesc, const TexmapSlotTable& slots) : Skeleton(classDesc, slots) {
    flakeMapValid.SetEmpty();
  }

  Interval Validity(TimeValue t) override {
    Interval scratch = FOREVER;
    this->Update(t, scratch);
    return this->ivalid;
  }

  // Every parameter back to its default; the flake maps are built again at the next frame.
  void Reset() override {
    mapsBuilt = 0;
    this->ivalid.SetEmpty();
    flakeMapValid.SetEmpty();
    this->classDesc().Reset(this, TRUE, TRUE);
  }

  // The host's shading goes through the renderer-material part.
  void Shade(ShadeContext& sc) override { KUtils::shadeThroughRenderer(*this, *this, sc); }

  using Mtl::GetInterface;
  void* GetInterface(ULONG id) override {
    switch (id) {
      case 0x13072005:
        return static_cast<KUtils::KRenderMtl*>(this);
      case I_SUBMAP:
        return static_cast<ISubMap*>(this);
      case 0x2f96f73:
      case 0x66b073ea:
        return static_cast<Mtl*>(this);
      default:
        return Mtl::GetInterface(id);
    }
  }

  // The flake maps are built at the first frame after their parameters lapsed. A build that fails leaves no maps and
  // is tried again at the next frame.
  void frameBegin(TimeValue, KUtils::KeloRenderer* renderer) override {
    if (mapsBuilt)
      return;
    flakeDistribution = makeFlakeDistribution(flakeDensity);
    mapsBuilt = buildMaterialFlakeMaps(flakeMaps, flakeSize, flakeDistribution, flakeMapSize, flakeFiltering,
                                       static_cast<uint32_t>(flakeSeed), renderer, this->GetName())
                    ? 1
                    : 0;
  }

  void frameEnd(KUtils::KeloRenderer* renderer) override { logFlakeMapMemory(flakeMaps, renderer, this->GetName()); }


 protected:
  // Update's reading of the options and the flake layer at t, narrowing the material's validity.
  void updateOptionsAndFlakeLayer(TimeValue t) {
    IParamBlock2* pb = this->pblock;
    Interval& valid = this->ivalid;
    pb->GetValue(pb_double_sided, t, doubleSided, valid);
    pb->GetValue(pb_cutoff_threshold, t, cutoffThreshold, valid);
    pb->GetValue(pb_subdivs, t, subdivs, valid);
    pb->GetValue(pb_environment_priority, t, environmentPriority, valid);
    pb->GetValue(pb_flake_color, t, flakeColor, valid);
    pb->GetValue(pb_flake_glossiness, t, flakeGlossiness, valid);
    pb->GetValue(pb_flake_orientation, t, flakeOrientation, valid);
    pb->GetValue(pb_flake_scale, t, flakeScale, valid);
    pb->GetValue(pb_flake_map_channel, t, flakeMapChannel, valid);
    pb->GetValue(pb_flake_mapping_type, t, flakeMappingType, valid);
  }

  // Update's reading of the flake-map parameters: only when their own interval has lapsed, and then the maps
  // must be built again. The material's interval is narrowed by theirs.
  void updateFlakeMapParams(TimeValue t) {
    if (!flakeMapValid.InInterval(t)) {
      flakeMapValid = FOREVER;
      IParamBlock2* pb = this->pblock;
      pb->GetValue(pb_flake_density, t, flakeDensity, flakeMapValid);
      pb->GetValue(pb_flake_size, t, flakeSize, flakeMapValid);
      pb->GetValue(pb_flake_map_size, t, flakeMapSize, flakeMapValid);
      pb->GetValue(pb_flake_filtering, t, flakeFiltering, flakeMapValid);
      pb->GetValue(pb_flake_seed, t, flakeSeed, flakeMapValid);
      mapsBuilt = 0;
    }
    this->ivalid &= flakeMapValid;
  }

  // Update's reading of every texture slot at t.
  void updateTexmapSlots(TimeValue t) {
    for (int i = 0; i < SlotCount; ++i)
      updateTexmapSlot(this->pblock, this->slots()[i], t, this->ivalid, subTextures[i], subTextureOn[i],
                       subTextureAmount[i]);
  }

  // Texture row i blended into a parameter at the point of the host shade context sc.
  KUtils::Color colorRow(int i, const Color& p, ShadeContext* sc) const {
    return blendColor(p, subTextures[i], subTextureAmount[i], sc);
  }
  float floatRow(int i, float v, ShadeContext* sc) const { return blendFloat(v, subTextures[i], subTextureAmount[i], sc); }
  float unitRow(int i, float v, ShadeContext* sc) const {
    return blendUnitFloat(v, subTextures[i], subTextureAmount[i], sc);
  }
  KUtils::Vector bumpRow(int i, const KUtils::KeloContext& rc) const {
    return computeBumpNormal(rc, subTextures[i], subTextureAmount[i]);
  }

  // The flake layer and the options of the record at a point: colour, glossiness and orientation from the three rows
  // starting at flakeRow, the environment override from its row.
  void fillFlakeLayer(CarPaintShadingParams& params, ShadeContext* sc, int flakeRow, int environmentRow) const {
    params.flakeColor = colorRow(flakeRow, flakeColor, sc);
    params.flakeGlossiness = unitRow(flakeRow + 1, flakeGlossiness, sc);
    params.flakeOrientation = floatRow(flakeRow + 2, flakeOrientation, sc);
    params.subdivs = subdivs;
    params.cutoffThreshold = cutoffThreshold;
    params.doubleSided = doubleSided;
    params.flakeScale = flakeScale;
    params.flakeMappingType = flakeMappingType;
    params.flakeMapChannel = flakeMapChannel;
    params.environmentOverride = subTextureOn[environmentRow] ? subTextures[environmentRow] : nullptr;
    params.environmentPriority = environmentPriority;
  }

  void parameterChanged(ParamID id) override {
    switch (id) {
      case pb_flake_density:
      case pb_flake_size:
      case pb_flake_map_size:
      case pb_flake_filtering:
      case pb_flake_seed:
        flakeMapValid.SetEmpty();
        break;
      default:
        break;
    }
  }

  // 1 once the flake maps are built for the current flake-map parameters.
  int mapsBuilt = 0;
  // Validity of the cached flake-map parameters.
  Interval flakeMapValid;
  // The flakes per cell the maps are built with.
  FlakeDistribution flakeDistribution{};
  KUtils::FlakesMap flakeMaps;

  // Cached by Update.
  int doubleSided = 0;
  float cutoffThreshold = 0.0f;
  int subdivs = 0;
  int environmentPriority = 0;
  Color flakeColor;
  float flakeGlossiness = 0.0f;
  float flakeOrientation = 0.0f;
  float flakeDensity = 0.0f;
  float flakeScale = 0.0f;
  float flakeSize = 0.0f;
  int flakeMapSize = 0;
  int flakeFiltering = 0;
  int flakeSeed = 0;
  int flakeMapChannel = 0;
  int flakeMappingType = 0;
  // Per texture slot: the texture when the slot is on, its switch, its multiplier / 100.
  Texmap* subTextures[SlotCount] = {};
  int subTextureOn[SlotCount] = {};
  float subTextureAmount[SlotCount] = {};
};
