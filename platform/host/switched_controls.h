// Check boxes that switch other controls of their roll-out on and off (p_enable_ctrls).
#pragma once

#include "host/paramblock_desc.h"
#include "host/parammap.h"

// Enables (or disables) on `map` the controls that `checkBox` of `desc` switches, those of its own roll-out.
void switchControls(IParamMap2& map, const ParamBlockDesc2& desc, const ParamDef& checkBox, BOOL on);
