// The library's class descriptor and parameter-block descriptors, built at load in this order: the gamma block's
// control ids continue the library's counter after the colour block's.
#include "textures/color/class_desc.h"
#include "textures/color/param_blocks.h"

KeloColorClassDesc keloColorClassDesc;
ParamBlockDesc2& colorParams = colorParamBlockDesc();
ParamBlockDesc2& gammaParams = gammaParamBlockDesc();
