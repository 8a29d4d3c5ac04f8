// The parameter-block descriptors of the library's two materials.
#pragma once

#include <hostsdk.h>

// Each is declared at its first call, taking its control ids from the library's counter: library_classes.cpp
// calls them in order at load, so the car paint's ids come first.
ParamBlockDesc2& carPaintParamBlockDesc();
ParamBlockDesc2& flakesParamBlockDesc();
