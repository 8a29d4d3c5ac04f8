// The host's animate mode as plug-ins switch it: while it is on, setting an animatable parameter sets a key.
#pragma once

#include "host/host_types.h"

// Saves the mode; ResumeAnimate brings back the one saved last. Suspensions nest.
void SuspendAnimate();
void ResumeAnimate();
void AnimateOn();
void AnimateOff();
BOOL Animating();
