// What the host tells every object of the render in progress.
#pragma once

class ToneOperator;

class RenderGlobalContext {
 public:
  virtual ~RenderGlobalContext() = default;
  ToneOperator* pToneOp = nullptr;  // the render's exposure control, null when none
};
