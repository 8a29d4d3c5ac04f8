// Ids of the library's compiled-in resources: the material-browser icon bitmaps of its two classes.
#pragma once

// Three 11 x 11 icons side by side, and their mask (the next id).
enum VecDisplBitmapID {
  IDB_BAKE_ICONS = 105,
  IDB_BAKE_ICONS_MASK = 106,
  IDB_NORMAL_MAP_ICONS = 107,
  IDB_NORMAL_MAP_ICONS_MASK = 108,
};
