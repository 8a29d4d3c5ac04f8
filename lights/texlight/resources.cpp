// The library's compiled-in resources: its strings.
#include <win/resource_table.h>
#include <windows.h>

#include "lights/texlight/resource.h"

namespace {

const ResourceTable kResources(
    {
        {IDS_MODE_DIRECT, "Direct light"},
        {IDS_MODE_GI, "GI"},
        {IDS_MODE_DIRECT_GI, "Direct + GI"},
    },
    {}, {});

}  // namespace
