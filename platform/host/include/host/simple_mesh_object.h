// A plain mesh object for test scenes: a sphere or a box, centred at its origin.
#pragma once

#include "host/mesh.h"
#include "host/node.h"

class SimpleMeshObject : public GeomObject {
 public:
  // A UV sphere of the radius with segments around and segments / 2 rings; texture u runs around, v up.
  static SimpleMeshObject Sphere(float radius, int segments);
  // A box of the three edge lengths; each side covers the unit square of texture space and has a material id of its
  // own, 0 to 5 in the order -z, +z, -y, +y, -x, +x.
  static SimpleMeshObject Box(float width, float length, float height);

  Mesh* GetRenderMesh(TimeValue, INode*, BOOL& needDelete) override {
    needDelete = FALSE;
    return &mesh_;
  }
  const Mesh& GetMesh() const { return mesh_; }

 private:
  Mesh mesh_;
};
