// The library's class descriptor and parameter-block descriptor, built at load in this order; the roll-out's
// "Exclude..." button takes the control id after the block's.
#include "lights/ies/ies_params.h"
#include "lights/ies/kelo_ies.h"
#include "plugin/control_ids.h"

KeloIESClassDesc iesClassDesc;
ParamBlockDesc2& iesParams = iesParamBlockDesc();
int iesExcludeButtonId = takeControlId();
