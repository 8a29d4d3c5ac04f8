// The library's class descriptors and parameter-block descriptors, built at load in this order: the flakes
// block's control ids continue the library's counter after the car paint's.
#include "carpaint/class_descs.h"
#include "carpaint/param_blocks.h"

KeloCarPaintMtlClassDesc carPaintClassDesc;
ParamBlockDesc2& carPaintParams = carPaintParamBlockDesc();
FlakesMtlClassDesc flakesClassDesc;
ParamBlockDesc2& flakesParams = flakesParamBlockDesc();
