// A host material that only the renderer shades: the host's own shading colours mean nothing to it, so it answers
// them neutrally (black ambient and specular, no shininess or transparency) and ignores the host setting them. The
// diffuse colour, which the viewports show, is each material's own.
#pragma once

#include <hostsdk.h>

class RendererOnlyMtl : public Mtl {
 public:
  Color GetAmbient(int = 0, BOOL = FALSE) override { return Color(0.0f, 0.0f, 0.0f); }
  Color GetSpecular(int = 0, BOOL = FALSE) override { return Color(0.0f, 0.0f, 0.0f); }
  float GetShininess(int = 0, BOOL = FALSE) override { return 0.0f; }
  float GetShinStr(int = 0, BOOL = FALSE) override { return 0.0f; }
  float GetXParency(int = 0, BOOL = FALSE) override { return 0.0f; }
  void SetAmbient(Color, TimeValue) override {}
  void SetDiffuse(Color, TimeValue) override {}
  void SetSpecular(Color, TimeValue) override {}
  void SetShininess(float, TimeValue) override {}
};
