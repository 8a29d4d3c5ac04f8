// The library's class descriptor and parameter-block descriptor, built at load in this order; the roll-out's
// "Exclude..." button takes the control id after the block's.
#include "lights/texlight/kelo_tex_light.h"
#include "lights/texlight/tex_light_params.h"
#include "plugin/control_ids.h"

KeloTexLightClassDesc texLightClassDesc;
ParamBlockDesc2& texLightParams = texLightParamBlockDesc();
int texLightExcludeButtonId = takeControlId();
