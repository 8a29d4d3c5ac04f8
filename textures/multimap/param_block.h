// The multi-sub texture's parameter-block descriptor.
#pragma once

#include <hostsdk.h>

// Built from its declaration at the first call; library_classes.cpp calls it at load, after the class descriptor.
ParamBlockDesc2& multiMapParamBlockDesc();
