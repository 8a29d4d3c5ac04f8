// The parameter-block descriptors of the library's two materials, and the colours they start with.
#pragma once

#include <hostsdk.h>

// Each is declared at its first call, taking its control ids from the library's counter: library_classes.cpp
// calls them in order at load, so the car paint's ids come first.
ParamBlockDesc2& carPaintParamBlockDesc();
ParamBlockDesc2& flakesParamBlockDesc();

// The colours the materials start with: the flake colour both have, the car paint's base and coat colours.
const Color& flakeColorDefault();
const Color& baseColorDefault();
const Color& coatColorDefault();
