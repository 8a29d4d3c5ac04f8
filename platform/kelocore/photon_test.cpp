/*
 * Emits 1000 photons straight down onto a two-by-two floor and checks that only those over it come
 * back as hits, at z = 0 and with the emitter's power. Each photon must draw its own random
 * number.
 */
#include "kelocore/photon.h"

#include <gtest/gtest.h>

#include <set>

#include "kelocore/renderer.h"

namespace KUtils {
namespace {

// The floor's shader: it shades nothing and gives zero shadow transparency.
struct Blank : SurfaceShader {
  void shade(KeloContext&) override {}
  Color shadowTransparency(KeloContext&) override { return Color(0.0f); }
};

TEST(Photons, LandWhereTheirRaysFirstHitAndMissesAreDropped) {
  KeloCore core;
  Blank blank;
  TriangleMesh floor;
  floor.vertices = {Vector(-1.0f, -1.0f, 0.0f), Vector(1.0f, -1.0f, 0.0f), Vector(1.0f, 1.0f, 0.0f),
                    Vector(-1.0f, 1.0f, 0.0f)};
  // Two triangles, (0,1,2) and (0,2,3), cover the square from -1 to 1 in x and y at z = 0.
  floor.faces = {0, 1, 2, 0, 2, 3};
  floor.shader = &blank;
  core.getRayServer().addMesh(floor);
  core.getRayServer().build();
  KeloRenderer renderer(core, 1);
  std::set<float> randoms;
  // Photons straight down from x in [-2, 2): those over the floor land on it.
  const auto hits = emitAndTracePhotons(
      renderer,
      [&](PhotonContext& pc) {
        // r in [0, 1) maps to x = 4r - 2 in [-2, 2); r = 0.75 gives x = 1, on the floor's edge.
        const float r = pc.getRandom();
        randoms.insert(r);
        pc.startPhoton(TracePoint(Vector(4.0f * r - 2.0f, 0.0f, 5.0f)), Vector(0.0f, 0.0f, -1.0f), 0.0f, 1e18,
                       Color(1.0f));
        pc.power = Color(2.0f);
      },
      1000, 7);
  EXPECT_EQ(randoms.size(), 1000u) << "every photon has its own random numbers";
  // x spreads over a width of 4 and the floor covers 2, so about half land; 0.06 allows for
  // sampling spread.
  EXPECT_NEAR(double(hits.size()) / 1000.0, 0.5, 0.06);
  for (const PhotonHit& hit : hits) {
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-5f);
    EXPECT_LE(std::fabs(hit.point.x), 1.0f + 1e-5f);
    EXPECT_EQ(hit.power, Color(2.0f));
  }
}

}  // namespace
}  // namespace KUtils
