// The fast subsurface-scattering material's class descriptor and the static instance the host is handed.
#pragma once

#include <hostsdk.h>

#include "fastsss/resource.h"
#include "plugin/renderer_class_desc.h"

const Class_ID kKeloFastSSSClassID(0x5c007c6f, 0x10cd7b63);

class KeloFastSSSClassDesc : public RendererClassDesc {
 public:
  KeloFastSSSClassDesc() : RendererClassDesc(IDB_BROWSER_ICONS) {}
  void* Create(BOOL loading) override;
  const char* ClassName() override { return "KeloFastSSS"; }
  SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
  Class_ID ClassID() override { return kKeloFastSSSClassID; }
  const char* InternalName() override { return "SkeletonTexmap"; }
};

extern KeloFastSSSClassDesc keloFastSSSClassDesc;
