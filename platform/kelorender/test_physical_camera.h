// A stand-in for the renderer's physical camera, for tests: an object of the camera's class with the exposure
// parameters it is known by ("f_number", "shutter_speed", "ISO", "whiteBalance").
#pragma once

#include <hostsdk.h>

const Class_ID kTestPhysicalCameraClassID(0x405e3fee, 0x4f6513be);

class TestPhysicalCamera : public Object {
 public:
  enum Param : ParamID { f_number = 0, shutter_speed = 1, iso = 2, white_balance = 3 };

  TestPhysicalCamera() { ReplaceReference(0, CreateParameterBlock2(&descriptor(), this)); }

  IParamBlock2* pblock = nullptr;

  Class_ID ClassID() override { return kTestPhysicalCameraClassID; }
  SClass_ID SuperClassID() override { return 0x20; }  // camera
  ObjectState Eval(TimeValue) override { return ObjectState(this); }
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
