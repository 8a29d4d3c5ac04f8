// Sphere and box meshes.
#include "host/simple_mesh_object.h"

#include <algorithm>
#include <cmath>

SimpleMeshObject SimpleMeshObject::Sphere(float radius, int segments) {
  SimpleMeshObject object;
  Mesh& mesh = object.mesh_;
  segments = std::max(segments, 4);
  const int rings = segments / 2;
  const float pi = 3.14159265f;
  // Poles, then the rings from top to bottom, each with `segments` vertices.
  mesh.verts.push_back(Point3(0.0f, 0.0f, radius));
  for (int r = 1; r < rings; ++r) {
    const float theta = pi * float(r) / float(rings);
    for (int s = 0; s < segments; ++s) {
      const float phi = 2.0f * pi * float(s) / float(segments);
      mesh.verts.push_back(Point3(radius * std::sin(theta) * std::cos(phi), radius * std::sin(theta) * std::sin(phi),
                                  radius * std::cos(theta)));
    }
  }
  mesh.verts.push_back(Point3(0.0f, 0.0f, -radius));
  const int bottom = int(mesh.verts.size()) - 1;
  // Texture coordinates: u around from the +x axis, v from 0 at the bottom to 1 at the top. Each ring has one more
  // texture vertex than vertices, so that the seam at u = 1 is not folded back to 0; a pole has one texture vertex
  // per segment, in the middle of the segment.
  for (int r = 0; r <= rings; ++r)
    for (int s = 0; s <= segments; ++s) {
      const bool pole = r == 0 || r == rings;
      mesh.tVerts.push_back(UVVert((float(s) + (pole ? 0.5f : 0.0f)) / float(segments),
                                   1.0f - float(r) / float(rings), 0.0f));
    }
  auto ring = [segments](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
  auto tv = [segments](int r, int s) { return r * (segments + 1) + s; };
  auto add = [&mesh](int a, int b, int c, int ta, int tb, int tc) {
    Face f;
    f.setVerts(a, b, c);
    mesh.faces.push_back(f);
    TVFace t;
    t.setTVerts(ta, tb, tc);
    mesh.tvFace.push_back(t);
  };
  // Faces wind counter-clockwise seen from outside.
  for (int s = 0; s < segments; ++s) {
    add(0, ring(1, s), ring(1, s + 1), tv(0, s), tv(1, s), tv(1, s + 1));
    for (int r = 1; r + 1 < rings; ++r) {
      add(ring(r, s), ring(r + 1, s), ring(r + 1, s + 1), tv(r, s), tv(r + 1, s), tv(r + 1, s + 1));
      add(ring(r, s), ring(r + 1, s + 1), ring(r, s + 1), tv(r, s), tv(r + 1, s + 1), tv(r, s + 1));
    }
    add(bottom, ring(rings - 1, s + 1), ring(rings - 1, s), tv(rings, s), tv(rings - 1, s + 1), tv(rings - 1, s));
  }
  return object;
}

SimpleMeshObject SimpleMeshObject::Box(float width, float length, float height) {
  SimpleMeshObject object;
  Mesh& mesh = object.mesh_;
  const float x = 0.5f * width, y = 0.5f * length, z = 0.5f * height;
  for (int i = 0; i < 8; ++i)
    mesh.verts.push_back(Point3(i & 1 ? x : -x, i & 2 ? y : -y, i & 4 ? z : -z));
  // Every side maps the whole unit square of texture space, corner for corner.
  mesh.tVerts = {UVVert(0.0f, 0.0f, 0.0f), UVVert(1.0f, 0.0f, 0.0f), UVVert(1.0f, 1.0f, 0.0f), UVVert(0.0f, 1.0f, 0.0f)};
  // Two triangles per side, counter-clockwise seen from outside.
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (int side = 0; side < 6; ++side) {
    const int* q = quads[side];
    Face a, b;
    a.setVerts(q[0], q[1], q[2]);
    b.setVerts(q[0], q[2], q[3]);
    a.setMatID(MtlID(side));
    b.setMatID(MtlID(side));
    mesh.faces.push_back(a);
    mesh.faces.push_back(b);
    TVFace ta, tb;
    ta.setTVerts(0, 1, 2);
    tb.setTVerts(0, 2, 3);
    mesh.tvFace.push_back(ta);
    mesh.tvFace.push_back(tb);
  }
  return object;
}
