// The library's compiled-in resources: the material-browser icons.
#include <win/resource_table.h>
#include <windows.h>

#include "fastsss/resource.h"
#include "plugin/icon_strip.h"

namespace {

using namespace icon_strip;

// A ball glowing through: ' ' outside, 's' skin, 'd' deep light, 'g' glow at the rim.
constexpr Picture kBall = {
    "   ggggg   ",
    "  gssssssg ",
    " gsssssssg ",
    "gssssddsssg",
    "gsssddddssg",
    "gssdddddssg",
    "gsssddddssg",
    "gssssddsssg",
    " gsssssssg ",
    "  gssssssg ",
    "   ggggg   ",
};

constexpr Palette kPalettes[kIconCount] = {
    {{'s', 'd', 'g'}, {{170, 150, 120}, {160, 80, 70}, {200, 170, 150}}},  // inactive: pale skin
    {{'s', 'd', 'g'}, {{230, 200, 140}, {210, 40, 30}, {255, 190, 160}}},  // active
    {{'s', 'd', 'g'}, {{140, 140, 140}, {110, 110, 110}, {170, 170, 170}}},  // disabled: grey
};

constexpr Strip kIcons = makeIcons(kBall, kPalettes);
constexpr Strip kIconsMask = makeMask(kBall);

const ResourceTable kResources({},
                               {
                                   {IDB_BROWSER_ICONS, kStripWidth, kIconSize, kIcons.data()},
                                   {IDB_BROWSER_ICONS_MASK, kStripWidth, kIconSize, kIconsMask.data()},
                               });

}  // namespace
