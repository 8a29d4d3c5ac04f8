// The host's triangle mesh: vertices and faces of three vertex indices, each face with its material id, with texture
// coordinates by map channel (0 to 99): per channel, map vertices and one map face per face, indexing them. Channel 1
// is the mesh's default texture coordinates (tVerts and tvFace).
#pragma once

#include <vector>

#include "host/box3.h"
#include "host/point3.h"
#include "win/types.h"

// A face's material id, 0-based: a multi-material gives the face its sub-material of that number.
typedef unsigned short MtlID;

class GraphicsWindow;
class HitRegion;
class Material;
struct Rect;

class Face {
 public:
  DWORD v[3] = {0, 0, 0};
  MtlID matId = 0;
  DWORD smGroup = 0;  // smoothing groups, one bit each
  DWORD flags = 0;    // bit i: the edge from corner i to corner i + 1 is visible
  void setMatID(MtlID id) { matId = id; }
  MtlID getMatID() const { return matId; }
  void setSmGroup(DWORD groups) { smGroup = groups; }
  void setEdgeVisFlags(int ab, int bc, int ca) { flags = DWORD((ab ? 1 : 0) | (bc ? 2 : 0) | (ca ? 4 : 0)); }
  int getEdgeVis(int edge) const { return edge >= 0 && edge < 3 && (flags >> edge) & 1 ? 1 : 0; }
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

// One map channel's coordinates.
struct MeshMap {
  bool support = false;
  std::vector<UVVert> verts;
  std::vector<TVFace> faces;
};

class Mesh {
 public:
  static constexpr int kMaxMapChannels = 100;

  int getNumVerts() const { return int(verts.size()); }
  int getNumFaces() const { return int(faces.size()); }
  void setNumVerts(int n) { verts.resize(size_t(n < 0 ? 0 : n)); }
  // Supported map channels keep one map face per face.
  void setNumFaces(int n) {
    faces.resize(size_t(n < 0 ? 0 : n));
    for (int channel = 0; channel < kMaxMapChannels; ++channel)
      if (mapSupport(channel)) setMapSupport(channel, TRUE);
  }

  // Map channels 0 to 99; channel 1 is tVerts and tvFace.
  BOOL mapSupport(int channel) const {
    if (channel == 1) return tvFace.empty() ? FALSE : TRUE;
    const MeshMap* map = mapOf(channel);
    return map && map->support ? TRUE : FALSE;
  }
  // Supporting a channel gives it one (zero) map face per face; dropping it frees its coordinates.
  void setMapSupport(int channel, BOOL support = TRUE) {
    if (channel < 0 || channel >= kMaxMapChannels) return;
    if (channel == 1) {
      tvFace.resize(support ? faces.size() : 0);
      if (!support) tVerts.clear();
      return;
    }
    if (maps.size() < size_t(kMaxMapChannels)) maps.resize(size_t(kMaxMapChannels));
    MeshMap& map = maps[size_t(channel)];
    map.support = support != FALSE;
    map.faces.resize(support ? faces.size() : 0);
    if (!support) map.verts.clear();
  }
  int getNumMapVerts(int channel) const {
    if (channel == 1) return int(tVerts.size());
    const MeshMap* map = mapOf(channel);
    return map && map->support ? int(map->verts.size()) : 0;
  }
  void setNumMapVerts(int channel, int n) {
    if (channel == 1) {
      tVerts.resize(size_t(n < 0 ? 0 : n));
      return;
    }
    if (!mapSupport(channel)) return;
    maps[size_t(channel)].verts.resize(size_t(n < 0 ? 0 : n));
  }
  // The channel's map vertices and map faces; null when it has none.
  UVVert* mapVerts(int channel) {
    std::vector<UVVert>* list = channel == 1 ? &tVerts : (mapSupport(channel) ? &maps[size_t(channel)].verts : nullptr);
    return list && !list->empty() ? list->data() : nullptr;
  }
  TVFace* mapFaces(int channel) {
    std::vector<TVFace>* list = channel == 1 ? &tvFace : (mapSupport(channel) ? &maps[size_t(channel)].faces : nullptr);
    return list && !list->empty() ? list->data() : nullptr;
  }
  Point3& getVert(int i) { return verts[size_t(i)]; }
  const Point3& getVert(int i) const { return verts[size_t(i)]; }
  void setVert(int i, const Point3& p) { verts[size_t(i)] = p; }

  // The texture coordinates of a face's corner in a channel (by default channel 1); zero when the mesh has none there.
  UVVert faceCornerTVert(int face, int corner, int channel = 1) const {
    const MeshMap* map = mapOf(channel);
    const std::vector<UVVert>& mapVerts = channel == 1 ? tVerts : map ? map->verts : tVerts;
    const std::vector<TVFace>& mapFaces = channel == 1 ? tvFace : map ? map->faces : tvFace;
    if ((channel != 1 && !mapSupport(channel)) || face < 0 || size_t(face) >= mapFaces.size() || corner < 0 ||
        corner > 2)
      return UVVert();
    const DWORD t = mapFaces[size_t(face)].t[corner];
    return t < mapVerts.size() ? mapVerts[t] : UVVert();
  }

  // The unit normal of every face, from its corners' winding.
  void buildNormals();
  // Whether the mesh keeps the list of its edges, for wireframe drawing and edge picking; the headless mesh draws
  // and picks by faces and keeps none.
  void EnableEdgeList(int) {}
  // Draws the mesh into the window with its current transform; in pick mode marks a hit of the window's region.
  void render(GraphicsWindow* gw, Material* material, Rect* rect, int components, int numMaterials = 1);
  // Tests the mesh against the region in a window in pick mode; TRUE when a face is hit.
  BOOL select(GraphicsWindow* gw, Material* material, HitRegion* region, int abortOnHit = FALSE,
              int numMaterials = 1);
  // The box of the vertices, taken through tm when one is given.
  Box3 getBoundingBox(const Matrix3* tm = nullptr) const;

  std::vector<Point3> verts;
  std::vector<Face> faces;
  std::vector<Point3> faceNormals;
  std::vector<UVVert> tVerts;
  std::vector<TVFace> tvFace;
  std::vector<MeshMap> maps;  // by channel, channel 1 unused; empty until a channel is supported

 private:
  const MeshMap* mapOf(int channel) const {
    return channel >= 0 && size_t(channel) < maps.size() ? &maps[size_t(channel)] : nullptr;
  }
};
