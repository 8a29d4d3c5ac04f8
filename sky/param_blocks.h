// The parameter-block descriptors of the sun light and the sky texture.
#pragma once

#include <hostsdk.h>

// Each is declared at its first call, taking its control ids from the library's counter: library_classes.cpp calls
// them in order at load.
ParamBlockDesc2& sunParamBlockDesc();
ParamBlockDesc2& skyParamBlockDesc();

// The sun roll-out's "Exclude..." button, its control id taken from the counter after the sun's parameters.
int sunExcludeButtonId();
