// The library's class descriptors and parameter-block descriptors, built at load in this order: the sky block's
// control ids continue the library's counter after the sun's.
#include "sky/class_descs.h"
#include "sky/param_blocks.h"

KeloSunClassDesc keloSunClassDesc;
KeloSkyClassDesc keloSkyClassDesc;
ParamBlockDesc2& sunParams = sunParamBlockDesc();
ParamBlockDesc2& skyParams = skyParamBlockDesc();
