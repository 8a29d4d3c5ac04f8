// What the host tells every object of the render in progress.
#pragma once

#include "host/color.h"

class ToneOperator;

class RenderGlobalContext {
 public:
  virtual ~RenderGlobalContext() = default;
  ToneOperator* pToneOp = nullptr;  // the render's exposure control, null when none
  Color globalLightLevel{1.0f, 1.0f, 1.0f};  // the environment's light level, that every light is multiplied by
};
