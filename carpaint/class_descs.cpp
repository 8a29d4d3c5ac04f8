#include "carpaint/class_descs.h"

#include <new>

#include "carpaint/flakes_mtl.h"
#include "carpaint/kelo_car_paint_mtl.h"

// A material made for loading a scene is built like a new one; null when the host heap has no room for it.
void* KeloCarPaintMtlClassDesc::Create(BOOL) { return new (std::nothrow) KeloCarPaintMtl(); }

void* FlakesMtlClassDesc::Create(BOOL) { return new (std::nothrow) FlakesMtl(); }
