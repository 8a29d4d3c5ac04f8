// The multi-sub texture's class descriptor: a plain host descriptor, so the host offers the texture with every
// renderer.
#pragma once

#include <hostsdk.h>

const Class_ID kKeloMultiMapClassID(0x6caa340d, 0x6e0214f5);

class KeloMultiMapClassDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override;
  const char* ClassName() override { return "KeloMultiSubTex"; }
  SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
  Class_ID ClassID() override { return kKeloMultiMapClassID; }
  const char* Category() override { return ""; }
  const char* InternalName() override { return "KeloMultiSubTex"; }
  HINSTANCE HInstance() override;
};

extern KeloMultiMapClassDesc keloMultiMapClassDesc;
