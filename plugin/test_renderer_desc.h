// For tests: a renderer's class descriptor, known to the materials by its class id alone.
#pragma once

#include <hostsdk.h>

class TestRendererDesc : public ClassDesc2 {
 public:
  explicit TestRendererDesc(Class_ID id) : id(id) {}
  int IsPublic() override { return 1; }
  void* Create(BOOL) override { return nullptr; }
  const char* ClassName() override { return "Renderer"; }
  SClass_ID SuperClassID() override { return RENDERER_CLASS_ID; }
  Class_ID ClassID() override { return id; }
  const char* Category() override { return ""; }

 private:
  Class_ID id;
};
