/*
 * Looks up a class's texture slots by index or by texture-map parameter, treating any index
 * outside the table as absent. It also reads one slot's switch, multiplier and texture map for
 * Update, narrowing the caller's validity interval with each value read.
 */
#include "plugin/texmap_slot.h"

#include <cmath>

const char* TexmapSlotTable::slotName(int i) const { return contains(i) ? rows_[i].name : "???"; }

// Linear search; if two rows named the same parameter, the first would win.
int TexmapSlotTable::rowOfTexmap(ParamID id) const {
  for (int i = 0; i < count_; ++i) {
    if (rows_[i].texmap == id) return i;
  }
  return -1;
}

Texmap* TexmapSlotTable::texmap(IParamBlock2* pblock, int i) const {
  return contains(i) ? pblock->GetTexmap(rows_[i].texmap, 0, 0) : nullptr;
}

void TexmapSlotTable::setTexmap(IParamBlock2* pblock, int i, Texmap* map) const {
  if (contains(i)) pblock->SetValue(rows_[i].texmap, 0, map, 0);
}

void updateTexmapSlot(IParamBlock2* pblock, const TexmapSlot& slot, TimeValue t, Interval& valid, Texmap*& texture,
                      int& on, float& amount) {
  // Cleared first so that each early return leaves texture null.
  texture = nullptr;
  pblock->GetValue(slot.on, t, on, valid);
  if (slot.multiplier == kNoMultiplier) {
    amount = 1.0f;
  } else {
    float multiplier = 0.0f;
    pblock->GetValue(slot.multiplier, t, multiplier, valid);
    // One that is not a number (a controller's: the block gives its default for any other NaN) weighs nothing, as
    // one of 0 does.
    if (std::isnan(multiplier)) multiplier = 0.0f;
    // A multiplier such as 5e-7 turns the slot off even with its switch on, so no texture is
    // fetched below; a multiplier of 50 gives an amount of 0.5.
    if (std::fabs(multiplier) < 1e-6f) on = 0;
    amount = multiplier * 0.01f;
  }
  if (!on) return;
  texture = pblock->GetTexmap(slot.texmap, 0, 0);
  if (texture) texture->Update(t, valid);
}
