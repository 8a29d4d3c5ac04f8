// The library's compiled-in string table.
#include <win/resource_table.h>

#include "plane/resource.h"

namespace {

const ResourceTable kResources(
    {
        {IDS_LIBDESCRIPTION, "Infinite plane plug-on for Kelo"},
        {IDS_PARAMETERS, "Parameters"},
        {IDS_ICON_TEXT, "Icon text"},
    },
    {});

}  // namespace
