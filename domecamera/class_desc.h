// The class descriptor of the dome camera and the static instance the host is handed.
#pragma once

#include <hostsdk.h>

const Class_ID kKeloDomeCameraClassID(0x1d04418d, 0x4e486c84);

// Super class id of cameras.
constexpr SClass_ID kCameraSuperClassID = 0x20;

class CameraClassDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override;
  const MCHAR* ClassName() override { return "KeloDomeCamera"; }
  const MCHAR* InternalName() override { return "KeloDomeCamera"; }
  SClass_ID SuperClassID() override { return kCameraSuperClassID; }
  Class_ID ClassID() override { return kKeloDomeCameraClassID; }
  const MCHAR* Category() override { return "Kelo"; }
  HINSTANCE HInstance() override;
};

// Built at load, in the order of library_classes.cpp.
extern CameraClassDesc domeCameraClassDesc;
ParamBlockDesc2& domeCameraParamBlockDesc();
