// The library's compiled-in resources: its strings.
#include <win/resource_table.h>
#include <windows.h>

#include "lights/ies/resource.h"

namespace {

const ResourceTable kResources(
    {
        {IDS_COLOR, "Color"},
        {IDS_TEMPERATURE, "Temperature"},
        {IDS_IES_FILE_TYPES, "IES profiles (*.ies)|*.ies|All files|*.*|"},
    },
    {}, {});

}  // namespace
