// Ids of the library's compiled-in resources: the material-browser icon bitmaps.
#pragma once

// The browser icons: three 11 x 11 icons side by side, and their mask.
enum FastSSSBitmapID {
  IDB_BROWSER_ICONS = 106,
  IDB_BROWSER_ICONS_MASK = 107,
};
