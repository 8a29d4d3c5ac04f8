// A stand-in for the renderer's physical camera, for tests: a camera object with the exposure parameters it is
// known by ("f_number", "shutter_speed", "ISO", "whiteBalance") and a fixed 45 degree view.
#pragma once

#include <hostsdk.h>

#include "host/camera_object.h"

// A fixed class id that ClassID reports, so code looking for this camera class can match it.
const Class_ID kTestPhysicalCameraClassID(0x405e3fee, 0x4f6513be);

class TestPhysicalCamera : public CameraObject {
 public:
  // These are the ids the descriptor below declares each parameter under.
  enum Param : ParamID { f_number = 0, shutter_speed = 1, iso = 2, white_balance = 3 };

  // Creates the block from the shared static descriptor; ReplaceReference stores it through
  // SetReference with index 0.
  TestPhysicalCamera() { ReplaceReference(0, CreateParameterBlock2(&descriptor(), this)); }

  // Although declared after the constructor, this is set to null before the constructor body runs,
  // so the block stored there is kept.
  IParamBlock2* pblock = nullptr;

  Class_ID ClassID() override { return kTestPhysicalCameraClassID; }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? pblock : nullptr; }
  void SetReference(int i, RefTargetHandle target) override {
    if (i == 0) pblock = static_cast<IParamBlock2*>(target);
  }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock : nullptr; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }

  // Only the field of view is set; other fields of the state stay as the caller left them. It is
  // the same value GetFOV returns, so both agree.
  RefResult EvalCameraState(TimeValue, Interval&, CameraState* state) override {
    state->fov = 0.785398f;
    return REF_SUCCEED;
  }
  // The setters ignore their input and the getters return fixed values, so the camera's view
  // cannot be changed.
  void SetOrtho(BOOL) override {}
  BOOL IsOrtho() override { return FALSE; }
  void SetFOV(TimeValue, float) override {}
  float GetFOV(TimeValue, Interval&) override { return 0.785398f; }
  void SetTDist(TimeValue, float) override {}
  float GetTDist(TimeValue, Interval&) override { return 100.0f; }
  int GetManualClip() override { return FALSE; }
  void SetManualClip(int) override {}
  float GetClipDist(TimeValue, int, Interval&) override { return 0.0f; }
  void SetClipDist(TimeValue, int, float) override {}
  void SetEnvRange(TimeValue, int, float) override {}
  float GetEnvRange(TimeValue, int, Interval&) override { return 0.0f; }
  void SetEnvDisplay(BOOL, int) override {}
  BOOL GetEnvDisplay() override { return FALSE; }
  void RenderApertureChanged(TimeValue) override {}
  void SetFOVType(int) override {}
  int GetFOVType() override { return 0; }
  int Type() override { return 0; }
  void SetType(int) override {}

  // Built once on the first call and shared by every camera. The defaults are f-number 8, shutter
  // speed 200, ISO 100 and a white white balance.
  static ParamBlockDesc2& descriptor() {
    static const Color kWhite(1.0f, 1.0f, 1.0f);
    static ParamBlockDesc2 desc(0, "physical camera", 0, nullptr, 0,
                                f_number, "f_number", TYPE_FLOAT, P_ANIMATABLE, 0, p_default, 8.0f, p_end,
                                shutter_speed, "shutter_speed", TYPE_FLOAT, P_ANIMATABLE, 0, p_default, 200.0f, p_end,
                                iso, "ISO", TYPE_FLOAT, P_ANIMATABLE, 0, p_default, 100.0f, p_end,
                                white_balance, "whiteBalance", TYPE_RGBA, P_ANIMATABLE, 0, p_default, &kWhite, p_end,
                                p_end);
    return desc;
  }
};
