// The host's shading context: what a material or texture knows of the point it shades.
#pragma once

#include "host/class_id.h"
#include "host/color.h"
#include "host/host_types.h"
#include "host/point3.h"

class INode;

// Reference frames of the conversion calls.
#define REF_WORLD 1

struct ShadeOutput {
  Color c;  // colour
  Color t;  // transparency
  int gbufId = 0;
  void Reset() {
    c = Color();
    t = Color();
    gbufId = 0;
  }
};

// A renderer derives its own shading context; this base answers a point at the origin facing +z,
// with every frame the same.
class ShadeContext {
 public:
  virtual ~ShadeContext() = default;

  ShadeOutput out;
  int mtlNum = 0;
  BOOL shadow = FALSE;
  BOOL backFace = FALSE;

  virtual Class_ID ClassID() { return Class_ID(0, 0); }
  virtual void SetGBufferID(int id) { out.gbufId = id; }
  virtual TimeValue CurTime() { return 0; }
  virtual INode* Node() { return nullptr; }
  virtual Point3 P() { return Point3(); }
  virtual Point3 Normal() { return Point3(0.0f, 0.0f, 1.0f); }
  virtual Point3 V() { return Point3(0.0f, 0.0f, -1.0f); }
  virtual Point3 UVW(int /*channel*/ = 1) { return Point3(); }
  // How much UVW of the channel changes across the pixel being shaded.
  virtual Point3 DUVW(int /*channel*/ = 1) { return Point3(); }
  // Converts a point or a vector from camera space to frame `toSpace` (REF_WORLD, ...).
  virtual Point3 PointTo(const Point3& p, int /*toSpace*/) { return p; }
  virtual Point3 VectorTo(const Point3& v, int /*toSpace*/) { return v; }
  // Converts a vector from frame `fromSpace` into camera space, or from camera space into `toSpace`, keeping its
  // length.
  virtual Point3 VectorFromNoScale(const Point3& v, int /*fromSpace*/) { return v; }
  virtual Point3 VectorToNoScale(const Point3& v, int /*toSpace*/) { return v; }
};
