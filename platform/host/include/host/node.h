// A node of the host's scene: a named object with its transform and material.
#pragma once

#include <string>

#include "host/matrix3.h"
#include "host/max_types.h"

class Mesh;
class Mtl;
class INode;

// A scene object that can give the renderer a triangle mesh in its own object space.
class GeomObject {
 public:
  virtual ~GeomObject() = default;
  virtual Mesh* GetRenderMesh(TimeValue t, INode* node, BOOL& needDelete) = 0;
};

class INode {
 public:
  const char* GetName() const { return name_.c_str(); }
  void SetName(const char* name) { name_ = name ? name : ""; }
  // Object to world (the stand-in has no space warps and no pivot offset: all three transforms are one).
  Matrix3 GetNodeTM(TimeValue) const { return transform_; }
  Matrix3 GetObjectTM(TimeValue) const { return transform_; }
  Matrix3 GetObjTMAfterWSM(TimeValue) const { return transform_; }
  void SetNodeTM(TimeValue, const Matrix3& tm) { transform_ = tm; }
  GeomObject* GetObjectRef() const { return object_; }
  void SetObjectRef(GeomObject* object) { object_ = object; }
  Mtl* GetMtl() const { return material_; }
  void SetMtl(Mtl* material) { material_ = material; }
  int GetGBufID() const { return gbufferId_; }
  void SetGBufID(int id) { gbufferId_ = id; }

 private:
  std::string name_;
  Matrix3 transform_;
  GeomObject* object_ = nullptr;  // not owned
  Mtl* material_ = nullptr;       // not owned
  int gbufferId_ = 0;
};
