// The camera icon: a box body and a lens widening towards the front.
#include "domecamera/icon_mesh.h"

namespace {

Mesh buildIcon() {
  Mesh mesh;
  mesh.setNumVerts(16);
  // Three groups of corners, numbered x + 2y + 4z with the bit set for the positive coordinate (a group of four
  // is one face of a box: z is the group's own).
  const struct {
    int first, count;
    float halfX, halfY, zLow, zHigh;
  } groups[] = {{0, 8, 6.4f, 6.4f, -5.0f, 5.0f}, {8, 4, 3.2f, 3.2f, 5.0f, 5.0f}, {12, 4, 5.12f, 5.12f, 11.4f, 11.4f}};
  for (const auto& g : groups)
    for (int i = 0; i < g.count; ++i) {
      const Point3 p(i & 1 ? g.halfX : -g.halfX, i & 2 ? g.halfY : -g.halfY, i & 4 ? g.zHigh : g.zLow);
      // Half a turn about X: the lens points along -Z.
      mesh.setVert(g.first + i, Point3(p.x, -p.y, -p.z));
    }
  static const int faces[24][3] = {
      {0, 2, 3},    {3, 1, 0},    {2, 0, 4},    {4, 6, 2},    {3, 2, 6},    {6, 7, 3},
      {1, 3, 7},    {7, 5, 1},    {0, 1, 5},    {5, 4, 0},    {4, 5, 7},    {7, 6, 4},
      {8, 10, 11},  {11, 9, 8},   {10, 8, 12},  {12, 14, 10}, {11, 10, 14}, {14, 15, 11},
      {9, 11, 15},  {15, 13, 9},  {8, 9, 13},   {13, 12, 8},  {12, 13, 15}, {15, 14, 12}};
  mesh.setNumFaces(24);
  for (int f = 0; f < 24; ++f) {
    Face& face = mesh.faces[size_t(f)];
    face.setVerts(faces[f][0], faces[f][1], faces[f][2]);
    // Groups 1, 2, 4, 8, 16, 32, two faces each, for the body and again for the lens.
    face.setSmGroup(DWORD(1) << ((f % 12) / 2));
    face.setEdgeVisFlags(1, 1, 0);
  }
  mesh.buildNormals();
  mesh.EnableEdgeList(1);
  return mesh;
}

}  // namespace

Mesh& domeCameraIconMesh() {
  static Mesh icon = buildIcon();
  return icon;
}
