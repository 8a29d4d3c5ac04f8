// Ids of the colour texture library's compiled-in resources: the material-browser icon bitmaps.
#pragma once

enum KeloColorBitmapID {
  IDB_BROWSER_ICONS = 101,
  IDB_BROWSER_ICONS_MASK = 102,
};
