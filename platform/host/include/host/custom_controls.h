// The host's custom controls (spinners, swatches, map buttons) for a module's dialogs.
#pragma once

#include "win/types.h"

void InitCustomControls(HINSTANCE module);
