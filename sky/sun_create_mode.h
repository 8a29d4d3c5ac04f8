// Creating suns with the mouse: each finished sun offers to add the sky to the environment.
#pragma once

#include "lightbase/light_create_mode.h"

class KeloSunCreateMode : public KUtils::LightCreateMode {
 protected:
  KUtils::KeloLight* newLight() override;
  const char* undoLabel() override { return "Create KeloSun"; }
  void created(KUtils::KeloLight*) override;
};

// The library's one creation mode for suns.
extern KeloSunCreateMode keloSunCreateMode;
