// What the sun and the sky take from the host and the renderer besides their parameters: the renderer's two
// switches and the photometric scale of the active exposure control.
#pragma once

#include <hostsdk.h>

#include "sky/sun_params.h"

namespace KUtils {

// The current renderer's switches into normalizeToWhite and physicalUnits; 0 and 1 without a renderer or without
// its settings interface.
void readRendererSwitches(SunParams& params);

// pi over the physical unit of the host's current exposure control at t (1500 without one); pi / 1500 when that
// is not a finite positive value.
float skyPhotometricScale(TimeValue t);

// pi over the physical unit at t of the render's exposure control; pi / 1500 without a render context or an exposure
// control, or when that is not a finite positive value.
float sunPhotometricScale(RenderGlobalContext* rgc, TimeValue t);

}  // namespace KUtils
