// The host's display gamma settings, one set per process.
#pragma once

#include "host/host_types.h"

class GammaMgr {
 public:
  // Whether the host corrects colours for the display itself.
  BOOL enable = FALSE;
  // The display's gamma.
  float dispGamma = 2.2f;
};

extern GammaMgr gammaMgr;
