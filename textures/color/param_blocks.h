// The colour texture's two parameter-block descriptors: the colour (block 0) and the gamma options (block 1).
#pragma once

#include <hostsdk.h>

// Each is declared at its first call, taking its control ids from the library's counter: library_classes.cpp calls
// them in order at load, so the colour's ids come first.
ParamBlockDesc2& colorParamBlockDesc();
ParamBlockDesc2& gammaParamBlockDesc();
