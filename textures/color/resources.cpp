// The library's compiled-in resources: the material-browser icons, a colour swatch.
#include <win/resource_table.h>
#include <windows.h>

#include "plugin/icon_strip.h"
#include "textures/color/resource.h"

namespace {

using namespace icon_strip;

// A swatch with a frame: 'f' frame, 's' swatch.
constexpr Picture kSwatch = {
    "fffffffffff",
    "fsssssssssf",
    "fsssssssssf",
    "fsssssssssf",
    "fsssssssssf",
    "fsssssssssf",
    "fsssssssssf",
    "fsssssssssf",
    "fsssssssssf",
    "fsssssssssf",
    "fffffffffff",
};

constexpr Palette kPalettes[kIconCount] = {
    {{'f', 's'}, {{60, 60, 60}, {170, 90, 80}}},     // inactive: a dull red
    {{'f', 's'}, {{20, 20, 20}, {230, 70, 50}}},     // active
    {{'f', 's'}, {{110, 110, 110}, {170, 170, 170}}},  // disabled: grey
};

constexpr Strip kIcons = makeIcons(kSwatch, kPalettes);
constexpr Strip kIconsMask = makeMask(kSwatch);

const ResourceTable kResources({},
                               {
                                   {IDB_BROWSER_ICONS, kStripWidth, kIconSize, kIcons.data()},
                                   {IDB_BROWSER_ICONS_MASK, kStripWidth, kIconSize, kIconsMask.data()},
                               });

}  // namespace
