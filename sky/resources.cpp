// The library's compiled-in resources: the string table and the sky's material-browser icons.
#include <win/resource_table.h>
#include <windows.h>

#include "plugin/icon_strip.h"
#include "sky/resource.h"

namespace {

using namespace icon_strip;

// A sun over a horizon: 's' sun, 'b' sky, 'g' ground.
constexpr Picture kSky = {
    "bbbbbbbbbbb",
    "bbbbbbbssbb",
    "bbbbbbssssb",
    "bbbbbbssssb",
    "bbbbbbbssbb",
    "bbbbbbbbbbb",
    "bbbbbbbbbbb",
    "ggggggggggg",
    "ggggggggggg",
    "ggggggggggg",
    "ggggggggggg",
};

// Each palette maps the picture's three letters to colours in the same order. There is one palette
// per icon, in strip order: inactive, active, disabled.
constexpr Palette kPalettes[kIconCount] = {
    {{'b', 's', 'g'}, {{110, 140, 180}, {220, 200, 120}, {90, 90, 80}}},    // inactive
    {{'b', 's', 'g'}, {{80, 140, 230}, {255, 230, 90}, {110, 100, 70}}},    // active
    {{'b', 's', 'g'}, {{150, 150, 150}, {200, 200, 200}, {110, 110, 110}}},  // disabled: grey
};

// Built as a constexpr from the one picture recoloured by each palette, side by side in a strip
// kStripWidth wide.
constexpr Strip kIcons = makeIcons(kSky, kPalettes);
// The mask is taken from the picture alone, so all three icons share one shape.
constexpr Strip kIconsMask = makeMask(kSky);

// Pairs each string id with its text, and each bitmap id with its width, its height and its
// pixels. IDB_SKY_ICONS and its mask share the strip's dimensions.
const ResourceTable kResources(
    {
        {IDS_SKY_PARAMETERS, "KeloSky parameters"},
        {IDS_SPECIFY_SUN_NODE, "specify sun node"},
        {IDS_SUN_LIGHT, "sun light"},
        {IDS_LEGACY_MODEL, "legacy model"},
        {IDS_SUN_TURBIDITY, "sun turbidity"},
        {IDS_SUN_OZONE, "sun ozone"},
        {IDS_SUN_WATER, "sun water"},
        {IDS_PREETHAM, "Preetham et al."},
        {IDS_CIE_CLEAR, "CIE Clear"},
        {IDS_CIE_OVERCAST, "CIE Overcast"},
        {IDS_AFFECT_SPECULAR, "affect_specular"},
    },
    {
        {IDB_SKY_ICONS, kStripWidth, kIconSize, kIcons.data()},
        {IDB_SKY_ICONS_MASK, kStripWidth, kIconSize, kIconsMask.data()},
    });

}  // namespace
