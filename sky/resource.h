// Ids of the sky library's compiled-in resources: its string table and the sky's material-browser icons.
#pragma once

enum KeloSkyStringID {
  IDS_SKY_PARAMETERS = 1,
  IDS_SPECIFY_SUN_NODE = 2,
  IDS_SUN_LIGHT = 3,
  IDS_LEGACY_MODEL = 4,
  IDS_SUN_TURBIDITY = 5,
  IDS_SUN_OZONE = 6,
  IDS_SUN_WATER = 7,
  IDS_PREETHAM = 8,
  IDS_CIE_CLEAR = 9,
  IDS_CIE_OVERCAST = 10,
  IDS_AFFECT_SPECULAR = 11,
};

// The sky's browser icons: three 11 x 11 icons side by side, and their mask.
enum KeloSkyBitmapID {
  IDB_SKY_ICONS = 1005,
  IDB_SKY_ICONS_MASK = 1006,
};
