// The library's class descriptors and parameter-block descriptors, built at load in this order: each block's
// descriptor names its class descriptor.
#include "vectordispl/class_descs.h"
#include "vectordispl/param_blocks.h"

KeloVectorDisplBakeClassDesc vectorDisplBakeClassDesc;
KeloNormalMapClassDesc normalMapClassDesc;
ParamBlockDesc2& vectorDisplBakeParams = vectorDisplBakeParamBlockDesc();
ParamBlockDesc2& normalMapParams = normalMapParamBlockDesc();
