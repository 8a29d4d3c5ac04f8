// Creating IES lights with the mouse: the light base's creation mode, with a target only for lights whose
// `targeted` is on.
#pragma once

#include "lightbase/light_create_mode.h"

class KeloIESCreateMode : public KUtils::LightCreateMode {
 protected:
  KUtils::KeloLight* newLight() override;
  const char* undoLabel() override { return "Create Kelo IES light"; }
  bool wantsTarget(KUtils::KeloLight* light) override;
};

// The library's one creation mode for IES lights.
extern KeloIESCreateMode keloIESCreateMode;
