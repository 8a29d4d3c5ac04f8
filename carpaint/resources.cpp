// The library's compiled-in resources: its string table and the material-browser icons.
#include <win/resource_table.h>
#include <windows.h>

#include <array>

#include "carpaint/resource.h"

namespace {

constexpr int kIconSize = 11;
constexpr int kIconCount = 3;  // inactive, active, disabled
constexpr int kStripWidth = kIconSize * kIconCount;
using Strip = std::array<BYTE, kStripWidth * kIconSize * 3>;

// A painted ball: ' ' outside, 'p' paint, 'f' flake, 'h' highlight.
constexpr const char* kBall[kIconSize] = {
    "   ppppp   ",
    "  ppppppp  ",
    " pphhppfpp ",
    "pphhhpppppp",
    "pphhppppfpp",
    "ppppfpppppp",
    "pppppppppfp",
    "pfpppfppppp",
    " pppppppfp ",
    "  ppfpppp  ",
    "   ppppp   ",
};

struct Palette {
  BYTE paint[3];
  BYTE flake[3];
  BYTE highlight[3];
};

constexpr Palette kPalettes[kIconCount] = {
    {{70, 90, 130}, {150, 160, 190}, {190, 200, 220}},   // inactive: a dull blue
    {{40, 80, 200}, {200, 220, 255}, {240, 245, 255}},   // active: the paint's own blue
    {{120, 120, 120}, {160, 160, 160}, {190, 190, 190}}, // disabled: grey
};

// The three icons side by side, rows top to bottom, red, green, blue per pixel.
constexpr Strip makeIcons() {
  Strip pixels{};
  for (int icon = 0; icon < kIconCount; ++icon) {
    const Palette& palette = kPalettes[icon];
    for (int y = 0; y < kIconSize; ++y) {
      for (int x = 0; x < kIconSize; ++x) {
        const char cell = kBall[y][x];
        const BYTE* colour = cell == 'f' ? palette.flake : cell == 'h' ? palette.highlight : palette.paint;
        const int at = (y * kStripWidth + icon * kIconSize + x) * 3;
        for (int c = 0; c < 3; ++c) pixels[at + c] = cell == ' ' ? 0 : colour[c];
      }
    }
  }
  return pixels;
}

// The icons' mask: white outside the ball (transparent), black on it.
constexpr Strip makeMask() {
  Strip pixels{};
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kStripWidth; ++x) {
      const BYTE value = kBall[y][x % kIconSize] == ' ' ? 255 : 0;
      for (int c = 0; c < 3; ++c) pixels[(y * kStripWidth + x) * 3 + c] = value;
    }
  }
  return pixels;
}

constexpr Strip kIcons = makeIcons();
constexpr Strip kIconsMask = makeMask();

const ResourceTable kResources(
    {
        {IDS_BASE_LAYER, "Base layer"},
        {IDS_FLAKE_LAYER, "Flake layer"},
        {IDS_COAT_LAYER, "Coat layer"},
        {IDS_OPTIONS, "Options"},
        {IDS_TEXTURES, "Textures"},
        {IDS_SIMPLE, "Simple"},
        {IDS_DIRECTIONAL, "Directional"},
        {IDS_EXPLICIT_UVW_CHANNEL, "Explicit UVW channel"},
        {IDS_TRIPLANAR_FROM_OBJECT_XYZ, "Triplanar from Object XYZ"},
    },
    {
        {IDB_BROWSER_ICONS, kStripWidth, kIconSize, kIcons.data()},
        {IDB_BROWSER_ICONS_MASK, kStripWidth, kIconSize, kIconsMask.data()},
    });

}  // namespace
