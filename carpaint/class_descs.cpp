#include "carpaint/class_descs.h"

#include "carpaint/flakes_mtl.h"
#include "carpaint/kelo_car_paint_mtl.h"

// A material made for loading a scene is built like a new one.
void* KeloCarPaintMtlClassDesc::Create(BOOL) { return new KeloCarPaintMtl(); }

void* FlakesMtlClassDesc::Create(BOOL) { return new FlakesMtl(); }
