// Mesh normals and bounds.
#include "host/mesh.h"

#include "host/viewport.h"

void Mesh::buildNormals() {
  faceNormals.assign(faces.size(), Point3());
  for (size_t f = 0; f < faces.size(); ++f) {
    const DWORD* v = faces[f].v;
    // A face with any vertex index past the end keeps a zero normal instead of reading outside
    // `verts`.
    if (v[0] >= verts.size() || v[1] >= verts.size() || v[2] >= verts.size())
      continue;
    // The cross product of the edges from v0 to v1 and from v0 to v2, so the normal follows the
    // face's winding.
    faceNormals[f] = ((verts[v[1]] - verts[v[0]]) ^ (verts[v[2]] - verts[v[0]])).Normalize();
  }
}

Box3 Mesh::getBoundingBox(const Matrix3* tm) const {
  Box3 box;
  for (const Point3& p : verts)
    box += tm ? tm->PointTransform(p) : p;
  return box;
}

void Mesh::render(GraphicsWindow* gw, Material*, Rect*, int, int) {
  if (gw)
    gw->drawMesh(*this, false);
}

BOOL Mesh::select(GraphicsWindow* gw, Material*, HitRegion* region, int, int) {
  if (!gw)
    return FALSE;
  if (region)
    gw->setHitRegion(region);
  return gw->drawMesh(*this, true) ? TRUE : FALSE;
}
