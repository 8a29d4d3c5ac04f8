/*
 * Base defaults for a resource: kind and weight are 0, and loading or unloading a tile reports 0
 * bytes.
 */
#include "kelocore/resource.h"

namespace KUtils {

Resource::~Resource() = default;

int Resource::resourceKind() { return 0; }

std::size_t Resource::loadTile(void*, void*, void*) { return 0; }

std::size_t Resource::unloadTile() { return 0; }

int Resource::resourceWeight() { return 0; }

}  // namespace KUtils
