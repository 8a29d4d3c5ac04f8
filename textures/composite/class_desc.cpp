/*
 * Creates a new composite texture for the host; a failed allocation gives null, not an exception.
 */
#include "textures/composite/class_desc.h"

#include <new>

#include "textures/composite/kelo_comp_tex.h"

void* KeloCompTexClassDesc::Create(BOOL) { return new (std::nothrow) KeloCompTex(); }
