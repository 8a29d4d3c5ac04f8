// The host's triangle mesh: vertices and faces of three vertex indices.
#pragma once

#include <vector>

#include "host/point3.h"
#include "win/types.h"

class Face {
 public:
  DWORD v[3] = {0, 0, 0};
  void setVerts(int a, int b, int c) {
    v[0] = DWORD(a);
    v[1] = DWORD(b);
    v[2] = DWORD(c);
  }
};

class Mesh {
 public:
  int getNumVerts() const { return int(verts.size()); }
  int getNumFaces() const { return int(faces.size()); }
  void setNumVerts(int n) { verts.resize(size_t(n < 0 ? 0 : n)); }
  void setNumFaces(int n) { faces.resize(size_t(n < 0 ? 0 : n)); }
  Point3& getVert(int i) { return verts[size_t(i)]; }
  const Point3& getVert(int i) const { return verts[size_t(i)]; }
  void setVert(int i, const Point3& p) { verts[size_t(i)] = p; }

  std::vector<Point3> verts;
  std::vector<Face> faces;
};
