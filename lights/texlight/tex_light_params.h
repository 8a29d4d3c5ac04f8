// The texture light's parameter-block descriptor and the control id of its roll-out's "Exclude..." button.
#pragma once

#include <hostsdk.h>

// Declared at its first call, taking its control ids from the library's counter.
ParamBlockDesc2& texLightParamBlockDesc();

// Built at load, in the order of library_classes.cpp.
extern ParamBlockDesc2& texLightParams;
extern int texLightExcludeButtonId;
