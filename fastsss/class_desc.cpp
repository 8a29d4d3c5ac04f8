#include "fastsss/class_desc.h"

#include <new>

#include "fastsss/kelo_fast_sss.h"

// A material made for loading a scene is built like a new one; null when the host heap has no room for it.
void* KeloFastSSSClassDesc::Create(BOOL) { return new (std::nothrow) KeloFastSSS(); }
