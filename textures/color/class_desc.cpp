/*
 * Creates colour textures for the host; the loading flag is ignored, and a failed allocation
 * returns null.
 */
#include "textures/color/class_desc.h"

#include <new>

#include "textures/color/kelo_color.h"

void* KeloColorClassDesc::Create(BOOL) { return new (std::nothrow) KeloColor(); }
