// The multi-sub texture: per shading sample, an id (the face's material id or the node's G-buffer id) picks one of
// 20 slots, each a colour with an optional texture over it, or the default slot for an id no slot carries.
#pragma once

#include <hostsdk.h>

#include <climits>

#include "plugin/one_block_references.h"
#include "plugin/texture_glue.h"
#include "textures/multimap/param_ids.h"

class KeloMultiMap : public OneBlockReferences<TextureGlue<KeloMultiMap>> {
 public:
  // What a slot answers with: its colour, and its texture over it at its multiplier (a fraction of 1).
  struct Slot {
    Texmap* texture = nullptr;  // owned by the block; null when the slot's texture is not used
    int on = 0;
    float multiplier = 0.0f;
    Color color{0.5f, 0.5f, 0.5f};
    int id = 0;
  };
  // The slots' ids in ascending order, each with its slot's index.
  struct TableEntry {
    int id;
    int slot;
  };

  KeloMultiMap();

  // Reference 0 is the block; reference 1 is always empty.
  int NumRefs() override { return 2; }

  // The block, then the 21 sub-textures.
  int NumSubs() override { return 22; }
  Animatable* SubAnim(int i) override;
  TSTR SubAnimName(int i) override;

  // Sub-texture 0 is the default slot's, 1 ... 20 the slots'.
  int NumSubTexmaps() override { return kSlotCount + 1; }
  Texmap* GetSubTexmap(int i) override;
  void SetSubTexmap(int i, Texmap* map) override;
  TSTR GetSubTexmapSlotName(int i) override;

  void Update(TimeValue t, Interval& valid) override;
  AColor EvalColor(ShadeContext& sc) override;
  float EvalMono(ShadeContext& sc) override;
  Point3 EvalNormalPerturb(ShadeContext& sc) override;

  ParamDlg* CreateParamDlg(HWND editor, IMtlParams* imp) override;

  // Back to a new texture's cache: no textures, and no slot id, so every sample gets the grey default.
  void clearCache();

  // The slot that answers the sample's id: the slot carrying it (the lowest-numbered one among equals), else the
  // default slot.
  const Slot& chosenSlot(ShadeContext& sc) const;

 private:
  // The parameter whose texture is sub-texture i; -1 outside them.
  static ParamID subTexmapParam(int i);
  // Reads a slot's switch and multiplier (made a fraction within [0, 1]) and, when it applies, brings its texture up
  // to date.
  static void updateSlotTexture(Slot& slot, TimeValue t, Interval& valid);

  TableEntry table[kSlotCount];
  // The answering slot of each id from minId on, -1 for the default slot, when every id lies within kDenseIds of
  // minId (always so for ids within the parameter's range): a sample then finds its slot without a search.
  static constexpr int kDenseIds = 256;
  bool denseIds = false;
  signed char slotOfId[kDenseIds];
  Slot slots[kSlotCount];
  int minId = INT_MAX;
  int maxId = INT_MIN;
  Slot defaultSlot;
  int fromId = kFaceMaterialId;
};
