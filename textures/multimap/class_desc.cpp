/*
 * Creates multi-sub textures for the host and returns the library's module handle.
 */
#include "textures/multimap/class_desc.h"

#include <new>

#include "plugin/module.h"
#include "textures/multimap/kelo_multi_map.h"

void* KeloMultiMapClassDesc::Create(BOOL) { return new (std::nothrow) KeloMultiMap(); }

HINSTANCE KeloMultiMapClassDesc::HInstance() { return hInstance; }
