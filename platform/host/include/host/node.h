// A node of the host's scene: a named object with its transform and material.
#pragma once

#include <string>

#include "host/matrix3.h"
#include "host/host_types.h"
#include "host/object.h"

class Mtl;

class INode {
 public:
  const char* GetName() const { return name_.c_str(); }
  void SetName(const char* name) { name_ = name ? name : ""; }
  // Object to world (the stand-in has no space warps and no pivot offset: all three transforms are one).
  Matrix3 GetNodeTM(TimeValue) const { return transform_; }
  Matrix3 GetObjectTM(TimeValue) const { return transform_; }
  Matrix3 GetObjTMAfterWSM(TimeValue) const { return transform_; }
  void SetNodeTM(TimeValue, const Matrix3& tm) { transform_ = tm; }
  Object* GetObjectRef() const { return object_; }
  void SetObjectRef(Object* object) { object_ = object; }
  // The object's state at t (the stand-in has no modifiers or space warps: the object itself evaluated).
  ObjectState EvalWorldState(TimeValue t) const { return object_ ? object_->Eval(t) : ObjectState(); }
  Mtl* GetMtl() const { return material_; }
  void SetMtl(Mtl* material) { material_ = material; }
  int GetGBufID() const { return gbufferId_; }
  void SetGBufID(int id) { gbufferId_ = id; }

 private:
  std::string name_;
  Matrix3 transform_;
  Object* object_ = nullptr;      // not owned
  Mtl* material_ = nullptr;       // not owned
  int gbufferId_ = 0;
};
