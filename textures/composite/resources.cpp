// The library's compiled-in resources: its string table, the roll-out's dialog and banner and the material-browser
// icons.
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

// The banner across the roll-out, an 8-bit picture: A's red fading into B's blue from left to right, darker towards
// the bottom, in 16 steps each way; palette entry 16 h + v is step h across and step v down.
constexpr int kBannerWidth = 317;
constexpr int kBannerHeight = 56;
constexpr int kSteps = 16;
using Palette256 = std::array<BYTE, 256 * 3>;
using Banner = std::array<BYTE, kBannerWidth * kBannerHeight>;
constexpr Palette256 makeBannerPalette() {
  Palette256 colours{};
  for (int h = 0; h < kSteps; ++h) {
    for (int v = 0; v < kSteps; ++v) {
      const int shade = 255 - v * 8;
      const int at = (h * kSteps + v) * 3;
      colours[at] = static_cast<BYTE>(shade * (kSteps - 1 - h) / (kSteps - 1));
      colours[at + 1] = static_cast<BYTE>(shade / 4);
      colours[at + 2] = static_cast<BYTE>(shade * h / (kSteps - 1));
    }
  }
  return colours;
}
constexpr Banner makeBanner() {
  Banner indices{};
  for (int y = 0; y < kBannerHeight; ++y)
    for (int x = 0; x < kBannerWidth; ++x)
      indices[y * kBannerWidth + x] = static_cast<BYTE>(x * kSteps / kBannerWidth * kSteps + y * kSteps / kBannerHeight);
  return indices;
}
constexpr Palette256 kBannerPalette = makeBannerPalette();
constexpr Banner kBanner = makeBanner();

// Dialog 101: the banner over the rows of the two sources and the operator, labels right-aligned on the left.
const ResourceDialog kParametersDialog = {
    IDD_PARAMETERS,
    {0, 0, 7, 0, 0, 211, 93},
    "MS Sans Serif",
    8,
    {
        {"STATIC", -1, "", 0, 6, 211, 31, SS_BITMAP | SS_SUNKEN, IDB_BANNER},
        {"STATIC", -1, "Source A:", 1, 46, 36, 8, SS_RIGHT},
        {"CustButton", IDC_SOURCE_A, "", 39, 46, 168, 10},
        {"STATIC", -1, "Source B:", 1, 59, 36, 8, SS_RIGHT},
        {"CustButton", IDC_SOURCE_B, "", 39, 59, 168, 10},
        {"STATIC", -1, "Operator:", 1, 75, 36, 8, SS_RIGHT},
        {"COMBOBOX", IDC_OPERATOR, "", 39, 73, 168, 62},
    },
};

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
        {IDB_BANNER, kBannerWidth, kBannerHeight, kBanner.data(), 8, kBannerPalette.data()},
        {IDB_BROWSER_ICONS, kStripWidth, kIconSize, kIcons.data()},
        {IDB_BROWSER_ICONS_MASK, kStripWidth, kIconSize, kIconsMask.data()},
    },
    {kParametersDialog});

}  // namespace
