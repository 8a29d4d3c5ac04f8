// The library's compiled-in resources: its string table and the roll-out's dialog.
#include <win/resource_table.h>
#include <windows.h>

#include "plane/resource.h"

namespace {

// The string table pairs the ids in resource.h with their texts. The middle list is empty. The one
// dialog, IDD_PLANE_PARAMS, holds a static label and the IDC_ICON_TEXT auto check box.
const ResourceTable kResources(
    {
        {IDS_LIBDESCRIPTION, "Infinite plane plug-on for Kelo"},
        {IDS_PARAMETERS, "Parameters"},
        {IDS_ICON_TEXT, "Icon text"},
    },
    {},
    {
        {IDD_PLANE_PARAMS,
         {0, 0, 2, 0, 0, 108, 33},
         "MS Sans Serif",
         8,
         {
             {"STATIC", -1, "Kelo Geometry SDK\nInfinite plane example", 2, 2, 104, 22},
             {"BUTTON", IDC_ICON_TEXT, "Icon text", 3, 21, 43, 10, BS_AUTOCHECKBOX},
         }},
    });

}  // namespace
