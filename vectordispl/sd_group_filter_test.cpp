#include "vectordispl/sd_group_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "vectordispl/tex_face_tree.h"

namespace KUtils {
namespace {

using Ray = TexFaceTree::Ray;
using Hit = TexFaceTree::Hit;

// A face from a corner and two edges, with its normal e1 x e2 as the bake makes it, or another one.
TexFace makeFace(const float p0[3], const float e1[3], const float e2[3], const double* normal) {
  TexFace f{};
  for (int a = 0; a < 3; ++a) f.p0[a] = p0[a], f.e1[a] = e1[a], f.e2[a] = e2[a];
  f.n[0] = double(e1[1]) * e2[2] - double(e1[2]) * e2[1];
  f.n[1] = double(e1[2]) * e2[0] - double(e1[0]) * e2[2];
  f.n[2] = double(e1[0]) * e2[1] - double(e1[1]) * e2[0];
  if (normal)
    for (int a = 0; a < 3; ++a) f.n[a] = normal[a];
  return f;
}

// The exact test on the face, read from `geometry`; the hit's distance, or -1 for none.
template <class Geometry>
double exactTest(const TexFace& face, const Geometry& geometry, const double origin[3], const float direction[3],
                 int faceTest) {
  Hit hit;
  hit.t = 1e300;
  Ray ray{};
  for (int a = 0; a < 3; ++a) ray.origin[a] = origin[a], ray.direction[a] = direction[a];
  ray.skipKey = ~uint64_t(0);
  ray.faceTest = faceTest;
  ray.hit = &hit;
  double tmax = 1e300;
  sdtree::testFace(ray, const_cast<TexFace*>(&face), geometry, -1e300, tmax);
  return hit.face ? hit.t : -1.0;
}

// Rays aimed at points on and near a face's edges and corners, from near and far origins, at every scale the bake and
// other owners may use, against faces with and without area and normals of any length or sign: every face the exact
// test accepts passes the filter, and most faces aimed well wide of do not. The exact test answers the same from the
// group's copy of a face.
TEST(SDGroupFilter, NeverRulesOutAFaceTheExactTestAccepts) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const float aims[][2] = {{0, 0},     {1, 0},         {0, 1},         {0.5f, 0.5f},   {0.3f, 0},
                           {0, 0.3f},  {0.3f, 0.7f},   {-1e-7f, 0.5f}, {0.5f, -1e-7f}, {0.5f, 0.5000001f},
                           {1e-30f, 0}, {0.25f, 0.25f}, {-0.5f, 0.2f},  {0.2f, 1.5f},   {0.9f, 0.9f}};
  int accepted = 0, wide = 0, wideRuledOut = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    const float scale = std::pow(10.0f, float(trial % 13) - 4.0f);
    float p0[3], e1[3], e2[3];
    for (int a = 0; a < 3; ++a) p0[a] = scale * 100.0f * unit(rng), e1[a] = scale * unit(rng), e2[a] = scale * unit(rng);
    if (trial % 17 == 0)
      for (int a = 0; a < 3; ++a) e2[a] = 2.0f * e1[a];  // no area
    if (trial % 5 == 0) e1[2] = e2[2] = 0.0f;           // flat in z, as texture-space faces are
    double other[3] = {unit(rng), unit(rng), unit(rng)};
    const int normalKind = trial % 7;
    if (normalKind == 5) other[1] = std::nan("");
    const TexFace face = makeFace(p0, e1, e2, normalKind == 3 || normalKind == 5 ? other : nullptr);
    TexFace flipped = face;
    if (normalKind == 4)
      for (int a = 0; a < 3; ++a) flipped.n[a] = -1e3 * face.n[a];
    const TexFace& f = normalKind == 4 ? flipped : face;

    const float* aim = aims[trial % (sizeof aims / sizeof aims[0])];
    float direction[3] = {unit(rng), unit(rng), unit(rng)};
    if (trial % 3 == 0) direction[0] = direction[1] = 0.0f, direction[2] = 1.0f;  // the bake's ray
    const double distance = trial % 4 == 0 ? 1e4 * scale : scale;
    double origin[3];
    for (int a = 0; a < 3; ++a)
      origin[a] = double(f.p0[a]) + double(aim[0]) * f.e1[a] + double(aim[1]) * f.e2[a] - distance * direction[a];

    SDFaceGroup group{};
    const TexFace* list[1] = {&f};
    const bool edgeNormal = packFaces(list, 1, &group);
    EXPECT_EQ(edgeNormal, normalKind != 3 && normalKind != 4 && normalKind != 5);
    for (int faceTest = 0; faceTest < 3; ++faceTest) {
      const bool passes = (SDGroupFilter(origin, direction, faceTest).mayHit(group) & 1) != 0;
      const double t = exactTest(f, f, origin, direction, faceTest);
      ASSERT_EQ(exactTest(f, SDFaceGeometry(group, 0, edgeNormal ? nullptr : &f), origin, direction, faceTest), t);
      if (t >= 0.0) {
        ++accepted;
        ASSERT_TRUE(passes) << "trial " << trial << ", face test " << faceTest;
      }
      const bool wideOfIt = aim[0] < -0.1f || aim[1] > 1.1f || aim[0] + aim[1] > 1.5f;
      if (wideOfIt && normalKind != 3 && normalKind != 5 && trial % 17 != 0) wide++, wideRuledOut += !passes;
    }
  }
  EXPECT_GT(accepted, 10000);
  EXPECT_GT(wideRuledOut, wide * 9 / 10) << "the filter rules out faces aimed wide of";
}

}  // namespace
}  // namespace KUtils
