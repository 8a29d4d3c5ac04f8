// The multi-sub texture's parameters, by slot, and the library's resources.
#pragma once

#include <hostsdk.h>

constexpr int kSlotCount = 20;

enum KeloMultiMapParamID : ParamID {
  pb_from_id = 0,
  pb_default_color = 1,
  pb_default_texmap = 2,
  pb_default_texmap_on = 3,
  pb_default_texmap_mult = 4,
};

// Slot n (1 ... 20): its id, colour, texture, texture switch and multiplier.
constexpr ParamID slotIdParam(int n) { return static_cast<ParamID>(5 * n); }
constexpr ParamID slotColorParam(int n) { return static_cast<ParamID>(5 * n + 1); }
constexpr ParamID slotTexmapParam(int n) { return static_cast<ParamID>(5 * n + 2); }
constexpr ParamID slotTexmapOnParam(int n) { return static_cast<ParamID>(5 * n + 3); }
constexpr ParamID slotTexmapMultParam(int n) { return static_cast<ParamID>(5 * n + 4); }

// Where the sample's id comes from.
enum IdSource { kFaceMaterialId = 0, kObjectId = 1 };

// The string table: the id sources' list items, and the colours' local names (slot n: IDS_COLOR_1 + n - 1).
enum KeloMultiMapStringID {
  IDS_FACE_MATERIAL_ID = 104,
  IDS_OBJECT_ID = 105,
  IDS_COLOR_1 = 106,
  IDS_DEFAULT_COLOR = 126,
};

// The roll-out's dialog.
constexpr int IDD_MULTI_SUB_TEX = 103;
