// The library's compiled-in resources: the material-browser icons of the bake material and the normal map.
#include <win/resource_table.h>
#include <windows.h>

#include "plugin/icon_strip.h"
#include "vectordispl/resource.h"

namespace {

using namespace icon_strip;

// A bulging surface over its flat base: ' ' outside, 's' surface, 'a' arrow, 'b' base.
constexpr Picture kBulge = {
    "           ",
    "    sss    ",
    "  ss a ss  ",
    " s  aaa  s ",
    "s  a a a  s",
    "s    a    s",
    "s    a    s",
    "s    a    s",
    "bbbbbbbbbbb",
    "bbbbbbbbbbb",
    "           ",
};

// A tile of the normal map's lavender with a lighter bump.
constexpr Picture kTile = {
    "nnnnnnnnnnn",
    "nnnnnnnnnnn",
    "nnnllllnnnn",
    "nnlllllldnn",
    "nnllllllddn",
    "nnlllllldnn",
    "nnnllllddnn",
    "nnnnddddnnn",
    "nnnnnnnnnnn",
    "nnnnnnnnnnn",
    "nnnnnnnnnnn",
};

constexpr Palette kBulgePalettes[kIconCount] = {
    {{'s', 'a', 'b'}, {{110, 110, 130}, {150, 90, 90}, {90, 90, 90}}},
    {{'s', 'a', 'b'}, {{80, 160, 230}, {230, 60, 60}, {60, 60, 60}}},
    {{'s', 'a', 'b'}, {{140, 140, 140}, {170, 170, 170}, {120, 120, 120}}},
};

constexpr Palette kTilePalettes[kIconCount] = {
    {{'n', 'l', 'd'}, {{120, 120, 170}, {160, 160, 200}, {90, 90, 140}}},
    {{'n', 'l', 'd'}, {{128, 128, 255}, {190, 170, 255}, {80, 100, 230}}},
    {{'n', 'l', 'd'}, {{140, 140, 140}, {175, 175, 175}, {110, 110, 110}}},
};

constexpr Strip kBakeIcons = makeIcons(kBulge, kBulgePalettes);
constexpr Strip kBakeMask = makeMask(kBulge);
constexpr Strip kNormalMapIcons = makeIcons(kTile, kTilePalettes);
constexpr Strip kNormalMapMask = makeMask(kTile);

const ResourceTable kResources({},
                               {
                                   {IDB_BAKE_ICONS, kStripWidth, kIconSize, kBakeIcons.data()},
                                   {IDB_BAKE_ICONS_MASK, kStripWidth, kIconSize, kBakeMask.data()},
                                   {IDB_NORMAL_MAP_ICONS, kStripWidth, kIconSize, kNormalMapIcons.data()},
                                   {IDB_NORMAL_MAP_ICONS_MASK, kStripWidth, kIconSize, kNormalMapMask.data()},
                               });

}  // namespace
