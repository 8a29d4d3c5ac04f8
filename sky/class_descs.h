// The class descriptors of the sky library's two classes and the static instances the host is handed: the sun
// light (class 0), which also tells the host that it is a natural sun, and the sky texture (class 1).
#pragma once

#include <hostsdk.h>

#include "host/light.h"
#include "plugin/renderer_class_desc.h"

const Class_ID kKeloSunClassID(0x732c0383, 0x7d993776);
const Class_ID kKeloSkyClassID(0x48480b4e, 0x62ff5a90);

class KeloSunClassDesc : public ClassDesc2 {
 public:
  KeloSunClassDesc() : naturalLight(this, TRUE, FALSE) {}

  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override;
  const char* ClassName() override { return "KeloSun"; }
  SClass_ID SuperClassID() override { return LIGHT_CLASS_ID; }
  Class_ID ClassID() override { return kKeloSunClassID; }
  const char* Category() override { return "Kelo"; }
  const char* InternalName() override { return "KeloSun"; }
  HINSTANCE HInstance() override;
  BaseInterface* GetInterface(Interface_ID id) override;
  // Suns are created with the sun's own creation mode.
  int BeginCreate(Interface* ip) override;
  int EndCreate(Interface* ip) override;

  NaturalLightClassBaseImp naturalLight;
};

class KeloSkyClassDesc : public RendererClassDesc {
 public:
  KeloSkyClassDesc();
  void* Create(BOOL loading) override;
  const char* ClassName() override { return "KeloSky"; }
  SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
  Class_ID ClassID() override { return kKeloSkyClassID; }
  const char* InternalName() override { return "KeloSky"; }
};

// Built at load, in the order of library_classes.cpp.
extern KeloSunClassDesc keloSunClassDesc;
extern KeloSkyClassDesc keloSkyClassDesc;
