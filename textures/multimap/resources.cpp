// The library's compiled-in resources: its string table.
#include <win/resource_table.h>
#include <windows.h>

#include "textures/multimap/param_ids.h"

namespace {

const ResourceTable kResources(
    {
        {IDS_FACE_MATERIAL_ID, "Face material ID"}, {IDS_OBJECT_ID, "Object ID"},
        {IDS_COLOR_1, "color1"},   {IDS_COLOR_1 + 1, "color2"},   {IDS_COLOR_1 + 2, "color3"},
        {IDS_COLOR_1 + 3, "color4"},   {IDS_COLOR_1 + 4, "color5"},   {IDS_COLOR_1 + 5, "color6"},
        {IDS_COLOR_1 + 6, "color7"},   {IDS_COLOR_1 + 7, "color8"},   {IDS_COLOR_1 + 8, "color9"},
        {IDS_COLOR_1 + 9, "color10"},  {IDS_COLOR_1 + 10, "color11"}, {IDS_COLOR_1 + 11, "color12"},
        {IDS_COLOR_1 + 12, "color13"}, {IDS_COLOR_1 + 13, "color14"}, {IDS_COLOR_1 + 14, "color15"},
        {IDS_COLOR_1 + 15, "color16"}, {IDS_COLOR_1 + 16, "color17"}, {IDS_COLOR_1 + 17, "color18"},
        {IDS_COLOR_1 + 18, "color19"}, {IDS_COLOR_1 + 19, "color20"}, {IDS_DEFAULT_COLOR, "default_color"},
    },
    {});

}  // namespace
