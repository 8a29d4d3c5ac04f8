// The composite texture's class descriptor and the static instance the host is handed.
#pragma once

#include <hostsdk.h>

#include "plugin/renderer_class_desc.h"
#include "textures/composite/param_ids.h"

const Class_ID kKeloCompTexClassID(0x20d9613e, 0x2af82b3c);

class KeloCompTexClassDesc : public RendererClassDesc {
 public:
  KeloCompTexClassDesc() : RendererClassDesc(IDB_BROWSER_ICONS) {}
  void* Create(BOOL loading) override;
  const char* ClassName() override { return "KeloCompTex"; }
  SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
  Class_ID ClassID() override { return kKeloCompTexClassID; }
  const char* InternalName() override { return "SkeletonTexmap"; }
  // Combining two textures works with every renderer.
  bool IsCompatibleWithRenderer(ClassDesc&) override { return true; }
};

extern KeloCompTexClassDesc keloCompTexClassDesc;
