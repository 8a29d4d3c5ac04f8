// The mesh snapshot.
#include "kelorender/static_mesh_info.h"

#include <cmath>

namespace KUtils {

namespace {

Point3 cross(const Point3& a, const Point3& b) {
  return Point3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

Point3 unit(const Point3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A zero vector comes back unchanged, so a vertex used by no face, or only by degenerate faces,
  // keeps a zero normal.
  return length > 0.0f ? v * (1.0f / length) : v;
}

}  // namespace

void StaticMeshInfo::freeMem() {
  mesh_.reset();
  normals_.clear();
}

void StaticMeshInfo::updateEx(INode* node, Object* object, TimeValue t, KeloCore*, int space, int) {
  // Old data is dropped first, so any early return below leaves an empty snapshot on which
  // getPoint and getNormal return zero.
  freeMem();
  if (!node || !object || object->SuperClassID() != GEOMOBJECT_CLASS_ID) return;
  BOOL needDelete = FALSE;
  View view;
  Mesh* mesh = static_cast<GeomObject*>(object)->GetRenderMesh(t, node, view, needDelete);
  if (!mesh) return;
  // The mesh is copied before the host's mesh may be deleted, so the snapshot owns its data.
  mesh_ = std::make_unique<Mesh>(*mesh);
  if (needDelete) delete mesh;
  if (space == WORLD_SPACE) {
    const Matrix3 tm = node->GetObjTMAfterWSM(t);
    // The vertices are moved into world space before the normals are computed, so the normals come
    // out in world space too.
    for (Point3& p : mesh_->verts) p = tm.PointTransform(p);
  }
  // Vertex normals: the area-weighted mean of the faces around each vertex.
  const int vertexCount = mesh_->getNumVerts();
  normals_.assign(size_t(vertexCount), Point3());
  for (const Face& f : mesh_->faces) {
    if (f.v[0] >= DWORD(vertexCount) || f.v[1] >= DWORD(vertexCount) || f.v[2] >= DWORD(vertexCount)) continue;
    const Point3& p0 = mesh_->verts[f.v[0]];
    // The cross product's length is twice the face's area, which gives the area weighting; legs
    // (1,0,0) and (0,1,0) give (0,0,1), length 1 for a face of area 0.5.
    const Point3 n = cross(mesh_->verts[f.v[1]] - p0, mesh_->verts[f.v[2]] - p0);
    for (DWORD v : f.v) normals_[v] = normals_[v] + n;
  }
  for (Point3& n : normals_) n = unit(n);
}

Point3 StaticMeshInfo::getPoint(int face, const float weights[3]) const {
  if (!mesh_ || face < 0 || face >= mesh_->getNumFaces()) return Point3();
  Point3 p;
  for (int corner = 0; corner < 3; ++corner) {
    const DWORD v = mesh_->faces[size_t(face)].v[corner];
    if (v >= mesh_->verts.size()) return Point3();
    p = p + mesh_->verts[v] * weights[corner];
  }
  return p;
}

Point3 StaticMeshInfo::getNormal(int face, const float weights[3]) const {
  if (!mesh_ || face < 0 || face >= mesh_->getNumFaces()) return Point3();
  Point3 n;
  for (int corner = 0; corner < 3; ++corner) {
    const DWORD v = mesh_->faces[size_t(face)].v[corner];
    if (v >= normals_.size()) return Point3();
    n = n + normals_[v] * weights[corner];
  }
  return unit(n);
}

}  // namespace KUtils
