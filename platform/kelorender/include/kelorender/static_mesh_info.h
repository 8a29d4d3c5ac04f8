// A snapshot of a node's evaluated mesh, for materials that look up points of another object: the mesh copied at
// one time, with vertex normals, answering the point and normal of a face at barycentric weights.
#pragma once

#include <memory>
#include <vector>

#include "host/mesh.h"
#include "host/node.h"

namespace KUtils {

class KeloCore;

class StaticMeshInfo {
 public:
  // Where updateEx puts the points and normals: the node's object space, or world space through its transform.
  enum Space { OBJECT_SPACE = 0, WORLD_SPACE = 1 };

  // Copies the render mesh of `object` (the node's evaluated object at t); no mesh when the object gives none.
  // `core` may be null; `flags` is the renderer's own and has no effect here.
  void updateEx(INode* node, Object* object, TimeValue t, KeloCore* core, int space, int flags);
  // The copied mesh; null when there is none.
  Mesh* getMesh() const { return mesh_.get(); }
  // The point and the (unit) normal at weights of the face's three corners; zero for a face or corner out of range.
  Point3 getPoint(int face, const float weights[3]) const;
  Point3 getNormal(int face, const float weights[3]) const;
  void freeMem();

 private:
  std::unique_ptr<Mesh> mesh_;
  std::vector<Point3> normals_;  // per vertex
};

}  // namespace KUtils
