// The library's compiled-in resources: its string table, the roll-out's banner and the material-browser icons.
#include <win/resource_table.h>
#include <windows.h>

#include <array>

#include "plugin/icon_strip.h"
#include "textures/composite/param_ids.h"

namespace {

using namespace icon_strip;

// Two overlapping discs, A ('a') and B ('b'), their overlap 'o'.
constexpr Picture kDiscs = {
    "  aaa      ",
    " aaaaa     ",
    "aaaaaaa    ",
    "aaaoooobb  ",
    "aaaoooobbb ",
    " aaoooobbbb",
    "  aoooobbbb",
    "    bbbbbbb",
    "     bbbbb ",
    "      bbb  ",
    "           ",
};

constexpr Palette kPalettes[kIconCount] = {
    {{'a', 'b', 'o'}, {{150, 90, 90}, {90, 90, 150}, {140, 110, 150}}},       // inactive
    {{'a', 'b', 'o'}, {{230, 60, 60}, {60, 80, 230}, {200, 90, 230}}},        // active
    {{'a', 'b', 'o'}, {{150, 150, 150}, {120, 120, 120}, {180, 180, 180}}},   // disabled
};

constexpr Strip kIcons = makeIcons(kDiscs, kPalettes);
constexpr Strip kIconsMask = makeMask(kDiscs);

// The banner across the roll-out: A's red fading into B's blue from left to right, darker towards the bottom.
constexpr int kBannerWidth = 317;
constexpr int kBannerHeight = 56;
using Banner = std::array<BYTE, kBannerWidth * kBannerHeight * 3>;
constexpr Banner makeBanner() {
  Banner pixels{};
  for (int y = 0; y < kBannerHeight; ++y) {
    for (int x = 0; x < kBannerWidth; ++x) {
      const int shade = 255 - y * 2;
      const int at = (y * kBannerWidth + x) * 3;
      pixels[at] = static_cast<BYTE>(shade * (kBannerWidth - x) / kBannerWidth);
      pixels[at + 1] = static_cast<BYTE>(shade / 4);
      pixels[at + 2] = static_cast<BYTE>(shade * x / kBannerWidth);
    }
  }
  return pixels;
}
const Banner kBanner = makeBanner();

const ResourceTable kResources(
    {
        {IDS_PARAMETERS, "KeloCompTex parameters"},
        {IDS_SOURCE_A, "sourceA"},
        {IDS_SOURCE_B, "sourceB"},
        {IDS_OPERATOR, "operator"},
        {IDS_ADD, "Add (A+B)"},
        {IDS_SUBTRACT, "Subtract (A-B)"},
        {IDS_DIFFERENCE, "Difference (|A-B|)"},
        {IDS_MULTIPLY, "Multiply (A*B)"},
        {IDS_DIVIDE, "Divide (A/B)"},
        {IDS_MINIMUM, "Minimum (Min{A, B})"},
        {IDS_MAXIMUM, "Maximum (Max{A, B})"},
    },
    {
        {IDB_BANNER, kBannerWidth, kBannerHeight, kBanner.data()},
        {IDB_BROWSER_ICONS, kStripWidth, kIconSize, kIcons.data()},
        {IDB_BROWSER_ICONS_MASK, kStripWidth, kIconSize, kIconsMask.data()},
    });

}  // namespace
