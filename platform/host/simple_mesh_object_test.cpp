#include "host/simple_mesh_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Every face winds counter-clockwise seen from outside: its normal points away from the centre.
void expectOutwardFaces(const Mesh& mesh) {
  for (const Face& f : mesh.faces) {
    const Point3 a = mesh.getVert(int(f.v[0])), b = mesh.getVert(int(f.v[1])), c = mesh.getVert(int(f.v[2]));
    const Point3 n = (b - a) ^ (c - a);
    EXPECT_GT(n % (a + b + c), 0.0f);
  }
}

TEST(SimpleMeshObject, SphereVerticesLieOnTheRadiusAndFacesPointOut) {
  SimpleMeshObject sphere = SimpleMeshObject::Sphere(2.0f, 16);
  BOOL needDelete = TRUE;
  View view;
  Mesh* mesh = sphere.GetRenderMesh(0, nullptr, view, needDelete);
  EXPECT_FALSE(needDelete);
  EXPECT_EQ(mesh->getNumVerts(), 2 + 7 * 16);
  EXPECT_EQ(mesh->getNumFaces(), 2 * 16 * 7);
  for (const Point3& p : mesh->verts)
    EXPECT_NEAR(p.Length(), 2.0f, 1e-5f);
  expectOutwardFaces(*mesh);
}

// Texture v rises from the bottom pole to the top one; u follows the angle around from +x, and no face spans the seam
// backwards (its corners' u lie within one segment of each other).
TEST(SimpleMeshObject, SphereTextureCoordinatesFollowLatitudeAndLongitude) {
  const int segments = 12;
  SimpleMeshObject sphere = SimpleMeshObject::Sphere(2.0f, segments);
  const Mesh& mesh = sphere.GetMesh();
  ASSERT_EQ(mesh.tvFace.size(), mesh.faces.size());
  const float pi = 3.14159265f;
  for (int f = 0; f < mesh.getNumFaces(); ++f) {
    float uMin = 2.0f, uMax = -1.0f;
    for (int corner = 0; corner < 3; ++corner) {
      const Point3 p = mesh.getVert(int(mesh.faces[size_t(f)].v[corner]));
      const UVVert uv = mesh.faceCornerTVert(f, corner);
      EXPECT_NEAR(uv.y, 1.0f - std::acos(p.z / 2.0f) / pi, 1e-5f);
      EXPECT_EQ(uv.z, 0.0f);
      uMin = std::min(uMin, uv.x);
      uMax = std::max(uMax, uv.x);
      if (std::fabs(p.z) < 1.999f) {
        const float around = std::atan2(p.y, p.x) / (2.0f * pi);
        EXPECT_NEAR(std::fmod(uv.x - around + 2.0f, 1.0f) * (1.0f - std::fmod(uv.x - around + 2.0f, 1.0f)), 0.0f,
                    1e-5f);
      }
    }
    EXPECT_LE(uMax - uMin, 1.0f / segments + 1e-6f) << "face " << f;
  }
}

TEST(SimpleMeshObject, BoxHasTwelveOutwardFacesAroundItsCentre) {
  SimpleMeshObject box = SimpleMeshObject::Box(1.0f, 2.0f, 3.0f);
  const Mesh& mesh = box.GetMesh();
  EXPECT_EQ(mesh.getNumVerts(), 8);
  EXPECT_EQ(mesh.getNumFaces(), 12);
  for (const Point3& p : mesh.verts) {
    EXPECT_FLOAT_EQ(std::fabs(p.x), 0.5f);
    EXPECT_FLOAT_EQ(std::fabs(p.z), 1.5f);
  }
  expectOutwardFaces(mesh);
  // Each side's two triangles cover the unit square of texture space.
  ASSERT_EQ(mesh.tvFace.size(), 12u);
  for (int f = 0; f < 12; f += 2) {
    float area = 0.0f;
    for (int half = 0; half < 2; ++half) {
      const UVVert a = mesh.faceCornerTVert(f + half, 0), b = mesh.faceCornerTVert(f + half, 1),
                   c = mesh.faceCornerTVert(f + half, 2);
      area += 0.5f * std::fabs(((b - a) ^ (c - a)).z);
    }
    EXPECT_FLOAT_EQ(area, 1.0f);
    // Both triangles of a side carry the side's material id, and the sides carry 0 to 5.
    EXPECT_EQ(mesh.faces[size_t(f)].getMatID(), f / 2);
    EXPECT_EQ(mesh.faces[size_t(f) + 1].getMatID(), f / 2);
  }
  EXPECT_EQ(mesh.faceCornerTVert(12, 0), UVVert()) << "no texture face there";
}

// Channel 1 gives every face coordinates whose u and v directions, crossed, point out of the surface: textures and
// tangent frames are not mirrored on any face.
TEST(SimpleMeshObject, TextureCoordinatesMirrorNoFace) {
  SimpleMeshObject objects[] = {SimpleMeshObject::Sphere(2.0f, 16), SimpleMeshObject::Box(1.0f, 2.0f, 3.0f)};
  for (SimpleMeshObject& object : objects) {
    const Mesh& mesh = object.GetMesh();
    for (int f = 0; f < mesh.getNumFaces(); ++f) {
      Point3 p[3], t[3];
      for (int k = 0; k < 3; ++k) {
        p[k] = mesh.getVert(int(mesh.faces[size_t(f)].v[k]));
        t[k] = mesh.faceCornerTVert(f, k);
      }
      // The surface directions of growing u and v.
      const Point3 e1 = p[1] - p[0], e2 = p[2] - p[0];
      const float du1 = t[1].x - t[0].x, dv1 = t[1].y - t[0].y, du2 = t[2].x - t[0].x, dv2 = t[2].y - t[0].y;
      const float det = du1 * dv2 - du2 * dv1;
      ASSERT_NE(det, 0.0f);
      const Point3 dPdu = (e1 * dv2 - e2 * dv1) * (1.0f / det), dPdv = (e2 * du1 - e1 * du2) * (1.0f / det);
      EXPECT_GT((dPdu ^ dPdv) % (p[0] + p[1] + p[2]), 0.0f) << "face " << f;
    }
  }
}

TEST(Matrix3, InverseUndoesTheTransform) {
  Matrix3 m(Point3(0.0f, 2.0f, 0.0f), Point3(-1.0f, 0.0f, 0.0f), Point3(0.0f, 0.0f, 0.5f), Point3(3.0f, 4.0f, 5.0f));
  const Point3 p(0.3f, -0.7f, 1.1f);
  const Point3 back = Inverse(m).PointTransform(m.PointTransform(p));
  EXPECT_NEAR(back.x, p.x, 1e-5f);
  EXPECT_NEAR(back.y, p.y, 1e-5f);
  EXPECT_NEAR(back.z, p.z, 1e-5f);
  const Point3 composed = (m * Inverse(m)).PointTransform(p);
  EXPECT_NEAR(composed.z, p.z, 1e-5f);
  EXPECT_EQ(m.VectorTransform(Point3(1.0f, 0.0f, 0.0f)), Point3(0.0f, 2.0f, 0.0f));
}

}  // namespace
