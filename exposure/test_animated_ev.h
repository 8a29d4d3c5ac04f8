// For tests: an exposure control that exposes by an animated EV.
#pragma once

#include <hostsdk_control.h>

#include "exposure/exposure_ctrl.h"
#include "exposure/exposure_params.h"

// Mode "From EV parameter", the EV keyed to `atStart` at time 0 and to `atOneSecond` one second later.
inline void animateEV(ExposureCtrl& ctrl, float atStart, float atOneSecond) {
  ctrl.pblock->SetValue(pb_mode, 0, int(kModeFromEV));
  HostControl::SetAnimating(true);
  ctrl.pblock->SetValue(pb_ev, 0, atStart);
  ctrl.pblock->SetValue(pb_ev, TIME_TICKSPERSEC, atOneSecond);
  HostControl::SetAnimating(false);
}
