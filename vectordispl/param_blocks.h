// The parameter-block descriptors of the bake material and the normal map.
#pragma once

#include <hostsdk.h>

// Built from their declarations at the first call; library_classes.cpp calls them at load.
ParamBlockDesc2& vectorDisplBakeParamBlockDesc();
ParamBlockDesc2& normalMapParamBlockDesc();
