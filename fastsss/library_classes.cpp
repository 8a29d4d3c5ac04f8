// The library's class descriptor and parameter-block descriptor, built at load in this order.
#include "fastsss/class_desc.h"
#include "fastsss/param_block.h"

KeloFastSSSClassDesc keloFastSSSClassDesc;
ParamBlockDesc2& fastSSSParams = fastSSSParamBlockDesc();
