// The colour texture's class descriptor and the static instance the host is handed.
#pragma once

#include <hostsdk.h>

#include "plugin/renderer_class_desc.h"

const Class_ID kKeloColorClassID(0x58f82b74, 0x73b75d7f);

class KeloColorClassDesc : public RendererClassDesc {
 public:
  void* Create(BOOL loading) override;
  const char* ClassName() override { return "KeloColor"; }
  SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
  Class_ID ClassID() override { return kKeloColorClassID; }
  const char* InternalName() override { return "KeloColor"; }
  // A constant colour works with every renderer.
  bool IsCompatibleWithRenderer(ClassDesc&) override { return true; }
};

extern KeloColorClassDesc keloColorClassDesc;
