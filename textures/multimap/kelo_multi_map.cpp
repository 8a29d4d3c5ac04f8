/*
 * Implements the multi-sub texture. Update reads every parameter from the block into a cache of
 * slots and sorts the slots' ids into a table. Each Eval call then uses chosenSlot to pick a slot
 * from that cache, without touching the block. chosenSlot uses a direct lookup array when all ids
 * span fewer than 256 values and a binary search otherwise. The cache is valid only for the
 * interval ivalid, so Update must have run for the current time before any Eval call gives current
 * results.
 */
#include "textures/multimap/kelo_multi_map.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "textures/multimap/class_desc.h"
#include "textures/multimap/param_dlg.h"

namespace {

// A multiplier read from the block (a percentage) as the fraction the slot applies; a loaded one that is NaN or
// outside the range would give NaN or inverted colours.
float multiplierFraction(float percent) {
  // Worked values: 50 gives 0.5 and 250 gives 1. Any value of 0 or below gives 0, and so does NaN,
  // because the comparison with 0 is false.
  const float fraction = percent * 0.01f;
  return fraction > 0.0f ? std::min(fraction, 1.0f) : 0.0f;
}

// x where it is above 0, else 0; a NaN counts as 0.
inline float positive(float x) { return x > 0.0f ? x : 0.0f; }

}  // namespace

// clearCache runs before the block exists, so a texture that has never been updated answers every
// sample with the grey default slot.
KeloMultiMap::KeloMultiMap() : OneBlockReferences(keloMultiMapClassDesc) {
  clearCache();
  keloMultiMapClassDesc.MakeAutoParamBlocks(this);
}

// Index 0 is the default slot's texture and 1 to 20 are the slots' textures. The -1 for any other
// index lets GetSubTexmap and SetSubTexmap ignore it.
ParamID KeloMultiMap::subTexmapParam(int i) {
  if (i == 0) return pb_default_texmap;
  return i >= 1 && i <= kSlotCount ? slotTexmapParam(i) : static_cast<ParamID>(-1);
}

// SubAnim indices are one ahead of sub-texture indices, so SubAnim(21) is sub-texture 20.
Animatable* KeloMultiMap::SubAnim(int i) { return i == 0 ? static_cast<Animatable*>(pblock) : GetSubTexmap(i - 1); }

TSTR KeloMultiMap::SubAnimName(int i) { return i == 0 ? TSTR("Parameters") : GetSubTexmapSlotName(i - 1); }

Texmap* KeloMultiMap::GetSubTexmap(int i) {
  const ParamID param = subTexmapParam(i);
  return param >= 0 && pblock ? pblock->GetTexmap(param, 0) : nullptr;
}

void KeloMultiMap::SetSubTexmap(int i, Texmap* map) {
  const ParamID param = subTexmapParam(i);
  if (param >= 0 && pblock) pblock->SetValue(param, 0, map);
}

TSTR KeloMultiMap::GetSubTexmapSlotName(int i) {
  if (i == 0) return TSTR("Default");
  if (i >= 1 && i <= kSlotCount) return TSTR(("Tex" + std::to_string(i)).c_str());
  return TSTR("???");
}

// The table is reset to each slot's index with id 0. Because minId (INT_MAX) is greater than maxId
// (INT_MIN), chosenSlot's range check rejects every id.
void KeloMultiMap::clearCache() {
  for (int s = 0; s < kSlotCount; ++s) {
    slots[s] = Slot();
    table[s] = {0, s};
  }
  defaultSlot = Slot();
  minId = INT_MAX;
  maxId = INT_MIN;
  denseIds = false;
  fromId = kFaceMaterialId;
}

// Clearing the pointer makes the Eval calls fall back to the slot colour, and it means an unused
// texture is never updated.
void KeloMultiMap::updateSlotTexture(Slot& slot, TimeValue t, Interval& valid) {
  if (!slot.on || slot.multiplier == 0.0f)
    slot.texture = nullptr;
  else if (slot.texture)
    slot.texture->Update(t, valid);
}

void KeloMultiMap::Update(TimeValue t, Interval& valid) {
  // The cache is rebuilt only when t lies outside ivalid. The rebuild starts from FOREVER and each
  // GetValue narrows it.
  if (!ivalid.InInterval(t)) {
    ivalid = FOREVER;
    clearCache();
    if (pblock) {
      float percent = 0.0f;
      pblock->GetValue(pb_from_id, t, fromId, ivalid);
      // A loaded value other than the two sources counts as the object id.
      if (fromId != kFaceMaterialId) fromId = kObjectId;
      pblock->GetValue(pb_default_texmap, t, defaultSlot.texture, ivalid);
      pblock->GetValue(pb_default_texmap_on, t, defaultSlot.on, ivalid);
      pblock->GetValue(pb_default_texmap_mult, t, percent, ivalid);
      pblock->GetValue(pb_default_color, t, defaultSlot.color, ivalid);
      defaultSlot.multiplier = multiplierFraction(percent);
      updateSlotTexture(defaultSlot, t, ivalid);
      for (int s = 0; s < kSlotCount; ++s) {
        const int n = s + 1;
        Slot& slot = slots[s];
        pblock->GetValue(slotTexmapParam(n), t, slot.texture, ivalid);
        pblock->GetValue(slotTexmapOnParam(n), t, slot.on, ivalid);
        pblock->GetValue(slotTexmapMultParam(n), t, percent, ivalid);
        pblock->GetValue(slotColorParam(n), t, slot.color, ivalid);
        pblock->GetValue(slotIdParam(n), t, slot.id, ivalid);
        table[s] = {slot.id, s};
        slot.multiplier = multiplierFraction(percent);
        updateSlotTexture(slot, t, ivalid);
        maxId = std::max(maxId, slot.id);
        minId = std::min(minId, slot.id);
      }
      // Compared, not subtracted: loaded ids may lie anywhere in the int range. Equal ids keep slot order.
      std::stable_sort(std::begin(table), std::end(table),
                       [](const TableEntry& a, const TableEntry& b) { return a.id < b.id; });
      // The subtraction is done in long long because INT_MAX minus INT_MIN overflows int. For
      // example, ids 0 and 255 differ by 255, which is below 256, so every index id - minId fits
      // in slotOfId.
      denseIds = static_cast<long long>(maxId) - minId < kDenseIds;
      if (denseIds) {
        std::fill(std::begin(slotOfId), std::end(slotOfId), static_cast<signed char>(-1));
        // The first entry of an id in the sorted table answers for it, as the search would find it.
        for (int e = kSlotCount - 1; e >= 0; --e) slotOfId[table[e].id - minId] = static_cast<signed char>(table[e].slot);
      }
    }
  }
  // The caller's interval is narrowed even when the cache was not rebuilt.
  valid &= ivalid;
}

const KeloMultiMap::Slot& KeloMultiMap::chosenSlot(ShadeContext& sc) const {
  int id = 0;
  if (fromId == kFaceMaterialId) {
    // Wraps instead of overflowing for a context's extreme material number.
    id = static_cast<int>(static_cast<unsigned>(sc.mtlNum) + 1u);
  } else if (INode* node = sc.Node()) {
    id = static_cast<int>(node->GetGBufID());
  }
  // This range check keeps id - minId within the dense array before it is used as an index.
  if (id < minId || id > maxId) return defaultSlot;
  if (denseIds) {
    const int slot = slotOfId[id - minId];
    return slot < 0 ? defaultSlot : slots[slot];
  }
  const TableEntry* end = table + kSlotCount;
  // lower_bound finds the first table entry whose id is not less than the sample's id. Because the
  // sort was stable, that entry is the lowest-numbered slot among equal ids.
  const TableEntry* found =
      std::lower_bound(table, end, id, [](const TableEntry& entry, int value) { return entry.id < value; });
  return found != end && found->id == id ? slots[found->slot] : defaultSlot;
}

AColor KeloMultiMap::EvalColor(ShadeContext& sc) {
  handOnGBufferId(sc);
  const Slot& slot = chosenSlot(sc);
  const float m = slot.multiplier;
  // Multipliers below 1e-12 are treated as zero, and the slot colour is returned at full alpha.
  if (!slot.texture || m < 1e-12f) return AColor(slot.color, 1.0f);
  const AColor x = slot.texture->EvalColor(sc);
  const float alpha = x.a > 1.0f ? 1.0f : positive(x.a);
  // Example: colour 0.3, alpha 1, m 0.5, texel 0.2 gives k 0.5 and a channel of 0.3 * 0.5 + 0.2 *
  // 0.5 = 0.25.
  const float k = 1.0f - alpha * m;
  return AColor(slot.color.r * k + positive(x.r) * m, slot.color.g * k + positive(x.g) * m,
                slot.color.b * k + positive(x.b) * m, 1.0f);
}

float KeloMultiMap::EvalMono(ShadeContext& sc) {
  handOnGBufferId(sc);
  const Slot& slot = chosenSlot(sc);
  const float grey = (slot.color.r + slot.color.g + slot.color.b) / 3.0f;
  const float m = slot.multiplier;
  if (!slot.texture || m < 1e-12f) return grey;
  // This is a linear mix of the colour's grey and the texture's mono value. The texture's alpha is
  // not used and its sign is kept.
  return grey * (1.0f - m) + slot.texture->EvalMono(sc) * m;
}

Point3 KeloMultiMap::EvalNormalPerturb(ShadeContext& sc) {
  handOnGBufferId(sc);
  const Slot& slot = chosenSlot(sc);
  const float m = slot.multiplier;
  if (!slot.texture || m < 1e-12f) return Point3(0.0f, 0.0f, 0.0f);
  // The perturbation is scaled by the multiplier; a slot without a texture gives the zero vector.
  return slot.texture->EvalNormalPerturb(sc) * m;
}

ParamDlg* KeloMultiMap::CreateParamDlg(HWND editor, IMtlParams* imp) {
  return new KeloMultiSubTexParamDlg(this, editor, imp);
}
