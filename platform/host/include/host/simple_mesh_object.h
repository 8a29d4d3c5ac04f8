// A plain mesh object for test scenes: a sphere or a box, centred at its origin, or a mesh of the caller's.
#pragma once

#include <utility>

#include "host/mesh.h"
#include "host/node.h"

class SimpleMeshObject : public GeomObject {
 public:
  SimpleMeshObject() = default;
  // A new object with the other's mesh: the factories hand their object out by value.
  SimpleMeshObject(SimpleMeshObject&& other) : mesh_(std::move(other.mesh_)) {}
  // An object of a mesh made by the caller.
  explicit SimpleMeshObject(Mesh mesh) : mesh_(std::move(mesh)) {}

  // A UV sphere of the radius with segments around and segments / 2 rings; texture u runs around, v up.
  static SimpleMeshObject Sphere(float radius, int segments);
  // A box of the three edge lengths; each side covers the unit square of texture space and has a material id of its
  // own, 0 to 5 in the order -z, +z, -y, +y, -x, +x.
  static SimpleMeshObject Box(float width, float length, float height);

  ObjectState Eval(TimeValue) override { return ObjectState(this); }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  Mesh* GetRenderMesh(TimeValue, INode*, View&, BOOL& needDelete) override {
    needDelete = FALSE;
    return &mesh_;
  }
  const Mesh& GetMesh() const { return mesh_; }

 private:
  Mesh mesh_;
};
