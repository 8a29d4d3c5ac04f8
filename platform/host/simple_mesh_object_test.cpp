#include "host/simple_mesh_object.h"

#include <gtest/gtest.h>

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
  Mesh* mesh = sphere.GetRenderMesh(0, nullptr, needDelete);
  EXPECT_FALSE(needDelete);
  EXPECT_EQ(mesh->getNumVerts(), 2 + 7 * 16);
  EXPECT_EQ(mesh->getNumFaces(), 2 * 16 * 7);
  for (const Point3& p : mesh->verts)
    EXPECT_NEAR(p.Length(), 2.0f, 1e-5f);
  expectOutwardFaces(*mesh);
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
