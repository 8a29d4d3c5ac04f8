// The class descriptors of the library's two classes, renderer-only, and the static instances the host is handed.
#pragma once

#include <hostsdk.h>

#include "plugin/renderer_class_desc.h"
#include "vectordispl/resource.h"

// The identifiers each descriptor's ClassID returns; KeloVectorDisplBake::ClassID returns the
// first as well, so the two stay in step.
const Class_ID kKeloVectorDisplBakeClassID(0x637e4a5a, 0x50613d28);
const Class_ID kKeloNormalMapClassID(0x71fa6e51, 0x72057c2f);

class KeloVectorDisplBakeClassDesc : public RendererClassDesc {
 public:
  // The resource holding the bitmaps the material browser icons come from.
  KeloVectorDisplBakeClassDesc() : RendererClassDesc(IDB_BAKE_ICONS) {}
  void* Create(BOOL loading) override;
  const char* ClassName() override { return "KeloVectorDisplBake"; }
  // The bake is a material; the normal map below is a texture map.
  SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
  Class_ID ClassID() override { return kKeloVectorDisplBakeClassID; }
  const char* InternalName() override { return "KeloVectorDisplBake"; }
};

class KeloNormalMapClassDesc : public RendererClassDesc {
 public:
  KeloNormalMapClassDesc() : RendererClassDesc(IDB_NORMAL_MAP_ICONS) {}
  void* Create(BOOL loading) override;
  const char* ClassName() override { return "KeloNormalMap"; }
  SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
  Class_ID ClassID() override { return kKeloNormalMapClassID; }
  const char* InternalName() override { return "KeloNormalMap"; }
};

// Built at load, in the order of library_classes.cpp.
extern KeloVectorDisplBakeClassDesc vectorDisplBakeClassDesc;
// Referenced by index in the class table of exports.cpp, the bake first.
extern KeloNormalMapClassDesc normalMapClassDesc;
