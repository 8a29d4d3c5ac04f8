// The library's class descriptor and parameter-block descriptor, built at load in this order: the block's
// descriptor names the class descriptor.
#include "textures/multimap/class_desc.h"
#include "textures/multimap/param_block.h"

KeloMultiMapClassDesc keloMultiMapClassDesc;
ParamBlockDesc2& multiMapParams = multiMapParamBlockDesc();
