// Camera objects: what a camera node holds. The renderer asks a camera for its state at a time (field of view,
// target distance, clipping, environment range); the viewports and the command panel use the rest.
#pragma once

#include "host/control.h"
#include "host/object.h"

// Super class id of cameras.
#define CAMERA_CLASS_ID 0x00000020

// The clip planes and environment ranges, by index.
#define CAM_HITHER_CLIP 0
#define CAM_YON_CLIP 1
#define ENV_NEAR_RANGE 0
#define ENV_FAR_RANGE 1

// A camera at a time.
struct CameraState {
  BOOL isOrtho = FALSE;
  float fov = 0.0f;  // horizontal, radians
  float tdist = 0.0f;
  BOOL horzLine = FALSE;
  BOOL manualClip = FALSE;
  float hither = 0.0f, yon = 0.0f;
  float nearRange = 0.0f, farRange = 0.0f;
};

class CameraObject : public Object {
 public:
  SClass_ID SuperClassID() override { return CAMERA_CLASS_ID; }
  ObjectState Eval(TimeValue) override { return ObjectState(this); }

  // The camera's state at t, narrowing valid to the interval it holds for.
  virtual RefResult EvalCameraState(TimeValue t, Interval& valid, CameraState* state) = 0;
  virtual void SetOrtho(BOOL on) = 0;
  virtual BOOL IsOrtho() = 0;
  virtual void SetFOV(TimeValue t, float fov) = 0;
  virtual float GetFOV(TimeValue t, Interval& valid) = 0;
  virtual void SetTDist(TimeValue t, float distance) = 0;
  virtual float GetTDist(TimeValue t, Interval& valid) = 0;
  virtual int GetManualClip() = 0;
  virtual void SetManualClip(int on) = 0;
  virtual float GetClipDist(TimeValue t, int which, Interval& valid) = 0;
  virtual void SetClipDist(TimeValue t, int which, float distance) = 0;
  virtual void SetEnvRange(TimeValue t, int which, float distance) = 0;
  virtual float GetEnvRange(TimeValue t, int which, Interval& valid) = 0;
  virtual void SetEnvDisplay(BOOL on, int notify = TRUE) = 0;
  virtual BOOL GetEnvDisplay() = 0;
  virtual void RenderApertureChanged(TimeValue t) = 0;
  virtual void SetFOVType(int type) = 0;
  virtual int GetFOVType() = 0;
  virtual int Type() = 0;
  virtual void SetType(int type) = 0;
};

// A camera that the host can create in several types.
class GenCamera : public CameraObject {
 public:
  virtual GenCamera* NewCamera(int type) = 0;
  // The controller of the field of view (null when it has none); set replaces it, answering TRUE when done.
  virtual Control* GetFOVControl() = 0;
  virtual BOOL SetFOVControl(Control* control) = 0;
  virtual void SetConeState(int on) = 0;
  virtual int GetConeState() = 0;
  virtual void SetHorzLineState(int on) = 0;
  virtual int GetHorzLineState() = 0;
  virtual void Enable(int on) = 0;
};
