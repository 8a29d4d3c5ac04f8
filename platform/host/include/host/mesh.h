// The host's triangle mesh: vertices and faces of three vertex indices, each face with its material id, with texture
// coordinates of map channel 1: texture vertices and one texture face per face, indexing them.
#pragma once

#include <vector>

#include "host/point3.h"
#include "win/types.h"

// A face's material id, 0-based: a multi-material gives the face its sub-material of that number.
typedef unsigned short MtlID;

class Face {
 public:
  DWORD v[3] = {0, 0, 0};
  MtlID matId = 0;
  void setMatID(MtlID id) { matId = id; }
  MtlID getMatID() const { return matId; }
  void setVerts(int a, int b, int c) {
    v[0] = DWORD(a);
    v[1] = DWORD(b);
    v[2] = DWORD(c);
  }
};

typedef Point3 UVVert;

class TVFace {
 public:
  DWORD t[3] = {0, 0, 0};
  void setTVerts(int a, int b, int c) {
    t[0] = DWORD(a);
    t[1] = DWORD(b);
    t[2] = DWORD(c);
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

  int getNumTVerts() const { return int(tVerts.size()); }
  void setNumTVerts(int n) { tVerts.resize(size_t(n < 0 ? 0 : n)); }
  void setNumTVFaces(int n) { tvFace.resize(size_t(n < 0 ? 0 : n)); }
  // The texture coordinates of a face's corner; zero when the mesh has none there.
  UVVert faceCornerTVert(int face, int corner) const {
    if (face < 0 || size_t(face) >= tvFace.size() || corner < 0 || corner > 2)
      return UVVert();
    const DWORD t = tvFace[size_t(face)].t[corner];
    return t < tVerts.size() ? tVerts[t] : UVVert();
  }

  std::vector<Point3> verts;
  std::vector<Face> faces;
  std::vector<UVVert> tVerts;
  std::vector<TVFace> tvFace;
};
