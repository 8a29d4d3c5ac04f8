// The class descriptors of the library's two materials and the static instances the host is handed.
#pragma once

#include <hostsdk.h>

#include "plugin/renderer_class_desc.h"

const Class_ID kKeloCarPaintMtlClassID(0x38312c74, 0x47280883);
const Class_ID kFlakesMtlClassID(0x03923bc7, 0x7af7652d);

class KeloCarPaintMtlClassDesc : public RendererClassDesc {
 public:
  void* Create(BOOL loading) override;
  const char* ClassName() override { return "KeloCarPaintMtl"; }
  SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
  Class_ID ClassID() override { return kKeloCarPaintMtlClassID; }
  const char* InternalName() override { return "SkeletonTexmap"; }
};

class FlakesMtlClassDesc : public RendererClassDesc {
 public:
  void* Create(BOOL loading) override;
  const char* ClassName() override { return "KeloFlakesMtl"; }
  SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
  Class_ID ClassID() override { return kFlakesMtlClassID; }
  const char* InternalName() override { return "FlakesMtl"; }
};

// Built at load, in the order of library_classes.cpp.
extern KeloCarPaintMtlClassDesc carPaintClassDesc;
extern FlakesMtlClassDesc flakesClassDesc;
