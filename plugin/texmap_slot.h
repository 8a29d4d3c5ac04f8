// A class's texture slots: one row per sub-texture, in sub-texture order, naming the texture-map parameter,
// its on switch, its multiplier (a percentage) and the slot name the host shows.
#pragma once

#include <hostsdk.h>

struct TexmapSlot {
  ParamID texmap;
  ParamID on;
  ParamID multiplier;  // kNoMultiplier: the slot always applies in full
  const char* name;
};

constexpr ParamID kNoMultiplier = -1;

// A class's static table of slots; every index is checked against it.
class TexmapSlotTable {
 public:
  template <int N>
  constexpr TexmapSlotTable(const TexmapSlot (&rows)[N]) : rows_(rows), count_(N) {}

  int count() const { return count_; }
  bool contains(int i) const { return i >= 0 && i < count_; }
  const TexmapSlot& operator[](int i) const { return rows_[i]; }

  // The slot name; "???" outside the table.
  const char* slotName(int i) const;
  // The row whose texture-map parameter is id, or -1.
  int rowOfTexmap(ParamID id) const;

  // The slot's texture map in the block (time 0, table index 0); null outside the table.
  Texmap* texmap(IParamBlock2* pblock, int i) const;
  // Sets the slot's texture map in the block; ignored outside the table.
  void setTexmap(IParamBlock2* pblock, int i, Texmap* map) const;

 private:
  const TexmapSlot* rows_;
  int count_;
};

// Reads slot i at time t for Update, narrowing valid: the slot's switch into on, its multiplier / 100 into amount
// (1 for a slot without multiplier; a multiplier of nearly 0, or NaN, switches the slot off) and, when on, its
// texture map (time 0) into texture, brought up to date at t. An off or empty slot leaves texture null.
void updateTexmapSlot(IParamBlock2* pblock, const TexmapSlot& slot, TimeValue t, Interval& valid, Texmap*& texture,
                      int& on, float& amount);
