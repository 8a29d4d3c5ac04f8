// Ids of the library's compiled-in resources: its string table and the material-browser icon bitmaps.
#pragma once

// The string table.
enum CarPaintStringID {
  IDS_BASE_LAYER = 1,
  IDS_FLAKE_LAYER = 2,
  IDS_COAT_LAYER = 3,
  IDS_OPTIONS = 4,
  IDS_TEXTURES = 5,
  IDS_SIMPLE = 6,
  IDS_DIRECTIONAL = 7,
  IDS_EXPLICIT_UVW_CHANNEL = 8,
  IDS_TRIPLANAR_FROM_OBJECT_XYZ = 9,
};

// The browser icons: three 11 x 11 icons side by side, and their mask.
enum CarPaintBitmapID {
  IDB_BROWSER_ICONS = 101,
  IDB_BROWSER_ICONS_MASK = 102,
};
