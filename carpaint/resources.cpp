// The library's compiled-in resources: its string table and the material-browser icons.
#include <win/resource_table.h>
#include <windows.h>

#include "carpaint/resource.h"
#include "plugin/icon_strip.h"

namespace {

using namespace icon_strip;

// A painted ball: ' ' outside, 'p' paint, 'f' flake, 'h' highlight.
constexpr Picture kBall = {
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

constexpr Palette kPalettes[kIconCount] = {
    {{'p', 'f', 'h'}, {{70, 90, 130}, {150, 160, 190}, {190, 200, 220}}},    // inactive: a dull blue
    {{'p', 'f', 'h'}, {{40, 80, 200}, {200, 220, 255}, {240, 245, 255}}},    // active: the paint's own blue
    {{'p', 'f', 'h'}, {{120, 120, 120}, {160, 160, 160}, {190, 190, 190}}},  // disabled: grey
};

constexpr Strip kIcons = makeIcons(kBall, kPalettes);
constexpr Strip kIconsMask = makeMask(kBall);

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
