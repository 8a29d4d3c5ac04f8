// A one-class plug-in library for the loader's tests; each test library sets its own answers.
#pragma once

#include "hostsdk.h"
#include "platform/host/test_texmap.h"
#include "win/resource_table.h"
#include "windows.h"

class LoaderTestClassDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 1; }
  void* Create(BOOL) override { return new ConstantTexmap; }
  const MCHAR* ClassName() override { return "LoaderTestTexmap"; }
  SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
  Class_ID ClassID() override { return Class_ID(0x10ade401, LOADER_TEST_CLASS_PART_B); }
  const MCHAR* Category() override { return ""; }
};

#define PLUGIN_EXPORT extern "C" __declspec(dllexport)
