// Tone operators (exposure controls): the environment's one converts between physical light values and the
// renderer's, and the exposure manager tells which one is current.
#pragma once

#include "host/interfaces.h"
#include "host/interval.h"
#include "host/reference.h"

#define TONE_OPERATOR_CLASS_ID 0x00001180

// The render dialog a tone operator's roll-out is shown in; the headless host has no window.
class IRendParams {
 public:
  virtual ~IRendParams() = default;
  virtual TimeValue GetTime() { return 0; }
};

// The automatic roll-outs of an object's parameter blocks, as one dialog; DeleteThis closes them.
class IAutoEParamDlg {
 public:
  virtual ~IAutoEParamDlg() = default;
  virtual void DeleteThis() = 0;
};

class ToneOperator : public ReferenceTarget {
 public:
  // A tone operator that goes away stops being the current one.
  ~ToneOperator() override;

  SClass_ID SuperClassID() override { return TONE_OPERATOR_CLASS_ID; }
  // The name the environment dialog shows.
  virtual MSTR GetName() { return MSTR(); }

  // Whether the operator takes part at t; the user turns it on and off.
  virtual BOOL Active(TimeValue) { return active; }
  void SetActive(BOOL on) { active = on; }
  virtual void Update(TimeValue, Interval&) {}
  virtual IAutoEParamDlg* CreateParamDialog(IRendParams*) { return nullptr; }

  // Scaled values (the renderer's) to RGB.
  virtual float ScaledToRGB(float energy) { return energy; }
  virtual void ScaledToRGB(float energy[3]) { (void)energy; }
  // The physical value that maps to the renderer's 1.
  virtual float GetPhysicalUnit(TimeValue t, Interval* valid = nullptr);
  virtual void SetPhysicalUnit(float value, TimeValue t);
  // Physical values to the renderer's scale, and back.
  virtual float ScalePhysical(float energy);
  virtual void ScalePhysical(float energy[3]);
  virtual float ScaleRGB(float color);
  virtual void ScaleRGB(float color[3]);

 private:
  BOOL active = TRUE;
  float physicalUnit = 1500.0f;
};

// The host's exposure manager: the environment's current exposure control.
#define EXPOSURE_MANAGER_INTERFACE Interface_ID(0x1563269c, 0x7ec41d84)

class ExposureManager : public FPInterface {
 public:
  Interface_ID GetID() override { return EXPOSURE_MANAGER_INTERFACE; }
  FPInterfaceDesc* GetDesc() override { return nullptr; }
  // The current exposure control (not owned), null when there is none.
  virtual ToneOperator* GetToneOperator() = 0;
  virtual void SetToneOperator(ToneOperator* op) = 0;
};
