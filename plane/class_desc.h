// The infinite plane's class descriptor and its parameter block.
#pragma once

#include <hostsdk.h>

// Describes the infinite plane to the host as a public class whose Create returns a new
// InfinitePlane.
class InfinitePlaneClassDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override;
  const char* ClassName() override { return "KeloPlane"; }
  const char* InternalName() override { return "KeloPlane"; }
  const char* Category() override { return "Kelo"; }
  // The geometry super class matches InfinitePlane deriving from GeomObject.
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  Class_ID ClassID() override;
  HINSTANCE HInstance() override;
};

extern InfinitePlaneClassDesc infinitePlaneClassDesc;
extern ParamBlockDesc2& infinitePlaneParams;
