// The fast subsurface-scattering material's parameter-block descriptor.
#pragma once

#include <hostsdk.h>

// Built at its first call: in library_classes.cpp, at load, where the control ids are numbered.
ParamBlockDesc2& fastSSSParamBlockDesc();
