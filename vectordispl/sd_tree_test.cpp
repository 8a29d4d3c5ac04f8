/*
 * Checks the face tree's nearest-hit query against a brute-force run of the same per-face test
 * over every face, on random scenes and texture-space grids, then covers the edge cases: rays
 * lying in split planes, empty, tiny and freed trees, the face-side filter and the skip key, faces
 * no plane can separate, threaded against unthreaded builds, and aborted builds. Helpers turn
 * three corners into a face and an origin and direction into a ray. treeHit and bruteForce both
 * answer -1 for a miss, so their results compare directly. Each tree is filled with faces and
 * built with buildTree before intersectRay is asked.
 */
#include "vectordispl/tex_face_tree.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace KUtils {
namespace {

using Tree = TexFaceTree;
using Ray = Tree::Ray;
using Hit = Tree::Hit;

struct P {
  float x, y, z;
};
using Triangle = std::array<P, 3>;

// Keeps the first corner and the two edges from it in float, and the normal as e1 × e2 worked in
// double from those float edges, not normalized; a counter-clockwise triangle seen from +z gets a
// +z normal.
TexFace* addFace(Tree& tree, const Triangle& t, int index = 0) {
  TexFace& f = *tree.newFace();
  const float p[3] = {t[0].x, t[0].y, t[0].z};
  const float e1[3] = {t[1].x - t[0].x, t[1].y - t[0].y, t[1].z - t[0].z};
  const float e2[3] = {t[2].x - t[0].x, t[2].y - t[0].y, t[2].z - t[0].z};
  for (int i = 0; i < 3; ++i) f.p0[i] = p[i], f.e1[i] = e1[i], f.e2[i] = e2[i];
  f.n[0] = double(e1[1]) * e2[2] - double(e1[2]) * e2[1];
  f.n[1] = double(e1[2]) * e2[0] - double(e1[0]) * e2[2];
  f.n[2] = double(e1[0]) * e2[1] - double(e1[1]) * e2[0];
  f.faceIndex = index;
  return &f;
}

// Ray{} value-initializes the fields not set here, so faceTest is 0 (both sides) and minDistance
// is 0.
Ray makeRay(P o, P d, Hit& hit, double maxDistance = 1e6) {
  Ray ray{};
  const double origin[3] = {o.x, o.y, o.z};
  const float dir[3] = {d.x, d.y, d.z};
  for (int a = 0; a < 3; ++a) {
    ray.origin[a] = origin[a];
    ray.direction[a] = dir[a];
    // A zero component gets 1e18 instead of an infinity, within the same ±1e18 clamp the query
    // expects for every component.
    ray.invDirection[a] = dir[a] == 0.0f ? 1e18 : std::max(-1e18, std::min(1e18, 1.0 / dir[a]));
    ray.sign[a] = dir[a] < 0.0f ? 1 : 0;
  }
  ray.tmin = 0.0;
  ray.tmax = ray.maxDistance = maxDistance;
  // The query takes hit.t as its upper bound on each leaf's test, so it must start at the farthest
  // distance allowed.
  hit.t = maxDistance;
  hit.face = nullptr;
  ray.hit = &hit;
  return ray;
}

// The nearest hit with every face tested as a leaf tests its faces; -1 for none.
double bruteForce(const std::vector<TexFace*>& faces, P o, P d) {
  // Passes each face as its own geometry with tmin 0; since tmax narrows on each hit, a later face
  // only replaces a nearer one, and hit.face stays null if nothing is hit.
  Hit hit;
  Ray ray = makeRay(o, d, hit);
  double tmax = ray.tmax;
  for (TexFace* f : faces) sdtree::testFace(ray, f, *f, 0.0, tmax);
  return hit.face ? hit.t : -1.0;
}

// Reads hit.t only when intersectRay reports a hit, since a miss leaves it at the preset maximum.
double treeHit(const Tree& tree, P o, P d, TexFace** face = nullptr) {
  Hit hit;
  Ray ray = makeRay(o, d, hit);
  const int found = tree.intersectRay(ray);
  if (face) *face = hit.face;
  return found ? hit.t : -1.0;
}

struct Scene {
  std::string name;
  std::vector<Triangle> faces;
  std::vector<std::pair<P, P>> rays;
};

// Corners lie in a cube of side 100, each triangle within ±4 of its first corner; rays start at z
// = -10 heading up.
Scene randomScene(unsigned seed, int faceCount) {
  Scene s{"random", {}, {}};
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> pos(0.0f, 100.0f), size(-4.0f, 4.0f), dir(-1.0f, 1.0f);
  for (int i = 0; i < faceCount; ++i) {
    const P a{pos(rng), pos(rng), pos(rng)};
    s.faces.push_back({a, P{a.x + size(rng), a.y + size(rng), a.z + size(rng)},
                       P{a.x + size(rng), a.y + size(rng), a.z + size(rng)}});
  }
  for (int i = 0; i < 2000; ++i) s.rays.push_back({P{pos(rng), pos(rng), -10.0f}, P{dir(rng), dir(rng), 1.0f}});
  // Straight-up rays have zero x and y components, which sends the query down its paths for rays
  // that run parallel to a split plane or lie in it.
  for (int i = 0; i < 2000; ++i) s.rays.push_back({P{pos(rng), pos(rng), -10.0f}, P{0.0f, 0.0f, 1.0f}});
  return s;
}

// Texture-space faces: a grid of unit cells, two triangles a cell, flat on z = 0 or z = -1.28, with coincident
// copies and faces without area among them. With holes, some grid lines border faces on one side only. The rays run
// along +z from the grid lines and cell centres, where split planes lie.
Scene textureScene(bool withHoles) {
  Scene s{withHoles ? "grid with holes" : "grid", {}, {}};
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j) {
      // Holes where (7i + 3j) mod 5 is 0, so about one cell in five is missing.
      if (withHoles && (i * 7 + j * 3) % 5 == 0) continue;
      const float z = (i + j) % 4 == 0 ? -1.28f : 0.0f;
      const P a{float(i), float(j), z}, b{float(i + 1), float(j), z}, c{float(i + 1), float(j + 1), z},
          d{float(i), float(j + 1), z};
      s.faces.push_back({a, b, c});
      s.faces.push_back({a, c, d});
      // A duplicate of the second triangle of the cell.
      if ((i * j) % 7 == 3) s.faces.push_back({a, c, d});
      // Corners a, b and (2b.x - a.x, b.y) lie on one line: a face with no area.
      if ((i + 2 * j) % 9 == 1) s.faces.push_back({a, b, P{2.0f * b.x - a.x, b.y, z}});
    }
  // A 33 by 33 lattice at half-unit steps hits every grid line and every cell centre; 1089 rays
  // from z = -102.4.
  for (int i = 0; i <= 32; ++i)
    for (int j = 0; j <= 32; ++j) s.rays.push_back({P{i * 0.5f, j * 0.5f, -102.4f}, P{0.0f, 0.0f, 1.0f}});
  return s;
}

std::vector<TexFace*> fill(Tree& tree, const Scene& scene) {
  std::vector<TexFace*> faces;
  // faceIndex records the face's position in the scene.
  for (size_t i = 0; i < scene.faces.size(); ++i) faces.push_back(addFace(tree, scene.faces[i], int(i)));
  return faces;
}

TEST(SDTree, NearestHitMatchesEveryFaceTested) {
  for (const Scene& scene : {randomScene(7, 3000), textureScene(false), textureScene(true)}) {
    SCOPED_TRACE(scene.name);
    Tree tree;
    const std::vector<TexFace*> faces = fill(tree, scene);
    tree.buildTree(nullptr, nullptr);
    // With only the root, no inner node would be crossed and the traversal would go untested.
    ASSERT_GT(tree.statistics().nodeCount, 1) << "the tree split";
    int hits = 0;
    for (const auto& [o, d] : scene.rays) {
      const double expected = bruteForce(faces, o, d);
      ASSERT_NEAR(treeHit(tree, o, d), expected, 1e-6 * std::max(1.0, std::fabs(expected)))
          << "ray from " << o.x << ", " << o.y << ", " << o.z;
      hits += expected >= 0.0;
    }
    // Guards against passing trivially when nearly every ray misses.
    EXPECT_GT(hits, int(scene.rays.size()) / 4);
  }
}

TEST(SDTree, ARayInASplitPlaneFindsTheFacesTouchingItFromBelow) {
  // Faces left of x = 4 and, lower down, right of it: the midpoint split lies on x = 4, and a ray running in that
  // plane over the left faces' border must still find them.
  Tree tree;
  for (int j = 0; j < 4; ++j) {
    const float y = float(j);
    // Left faces cover x 0 to 4 with y 4 to 8; right faces cover x 4 to 8 with y 0 to 4.
    addFace(tree, {P{0, y + 4, 0}, P{4, y + 4, 0}, P{4, y + 5, 0}});
    addFace(tree, {P{0, y + 4, 0}, P{4, y + 5, 0}, P{0, y + 5, 0}});
    addFace(tree, {P{4, y, 0}, P{8, y, 0}, P{8, y + 1, 0}});
    addFace(tree, {P{4, y, 0}, P{8, y + 1, 0}, P{4, y + 1, 0}});
  }
  tree.buildTree(nullptr, nullptr);
  ASSERT_GT(tree.statistics().nodeCount, 1);
  // From z = -1 heading up, a hit on z = 0 lies at t = 1; these rays, with y from 4 to 8, need the
  // left side of x = 4.
  for (float y : {4.25f, 5.5f, 7.75f}) EXPECT_NEAR(treeHit(tree, P{4, y, -1}, P{0, 0, 1}), 1.0, 1e-9) << y;
  // Rays with y from 0 to 4 need the right side.
  for (float y : {0.25f, 2.5f}) EXPECT_NEAR(treeHit(tree, P{4, y, -1}, P{0, 0, 1}), 1.0, 1e-9) << y;
}

TEST(SDTree, SmallAndEmptyTreesAndFreedOnesAnswerAsTheyShould) {
  Tree tree;
  tree.buildTree(nullptr, nullptr);
  EXPECT_EQ(treeHit(tree, P{0, 0, -1}, P{0, 0, 1}), -1.0);
  EXPECT_EQ(tree.statistics().nodeCount, 1) << "the root, an empty leaf";
  // Faces at z = 0, 1 and 2 all cover (0.25, 0.25); the nearest, at z = 0, must win.
  for (int i = 0; i < 3; ++i) addFace(tree, {P{0, 0, float(i)}, P{1, 0, float(i)}, P{0, 1, float(i)}});
  tree.buildTree(nullptr, nullptr);
  EXPECT_EQ(tree.statistics().nodeCount, 1) << "three faces stay in the root";
  TexFace* face = nullptr;
  EXPECT_NEAR(treeHit(tree, P{0.25f, 0.25f, -1}, P{0, 0, 1}, &face), 1.0, 1e-9);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->p0[2], 0.0f);
  // A ray starting outside the scene box, going away from it, touches nothing.
  EXPECT_EQ(treeHit(tree, P{0.25f, 0.25f, 5}, P{0, 0, 1}), -1.0);
  // Pools of one block each: 72, 16 and 8 bytes an element and 32 a block; and the first, small chunk of face groups.
  EXPECT_EQ(tree.getMemUsage(), 20000LL * 72 + 32 + 20000LL * 16 + 32 + 20000LL * 8 + 32 +
                                    SDFaceGroupStore::kFirstChunkGroups * (long long)sizeof(SDFaceGroup));
  tree.freeMem();
  EXPECT_EQ(treeHit(tree, P{0.25f, 0.25f, -1}, P{0, 0, 1}), -1.0);
  EXPECT_EQ(tree.getMemUsage(), 0);
}

// The face test works from the sign of direction · normal: faceTest 1 keeps only a negative sign
// (the ray meets the front), and 2 keeps only a positive one.
TEST(SDTree, FaceTestVariantsAndSkipKey) {
  Tree tree;
  TexFace* up = addFace(tree, {P{0, 0, 0}, P{1, 0, 0}, P{0, 1, 0}});  // normal +z
  tree.buildTree(nullptr, nullptr);
  struct Case {
    int faceTest;
    float dz;
    bool hits;
  };
  for (const Case& c : {Case{0, 1, true}, Case{0, -1, true}, Case{1, 1, false}, Case{1, -1, true},
                        Case{2, 1, true}, Case{2, -1, false}}) {
    Hit hit;
    // Starts one unit from the face on the side opposite dz, so at t = 1 it reaches z = 0.
    Ray ray = makeRay(P{0.25f, 0.25f, -c.dz}, P{0, 0, c.dz}, hit);
    ray.faceTest = c.faceTest;
    EXPECT_EQ(tree.intersectRay(ray), c.hits ? 1 : 0) << c.faceTest << " " << c.dz;
  }
  Hit hit;
  Ray ray = makeRay(P{0.25f, 0.25f, -1}, P{0, 0, 1}, hit);
  ray.ownerId = 5;
  // Builds the key exactly as testFace does, so the only face is skipped and nothing is hit.
  ray.skipKey = (uint64_t(5) << 16) ^ uint64_t(reinterpret_cast<uintptr_t>(up));
  EXPECT_EQ(tree.intersectRay(ray), 0);
}

// Faces that no plane separates: copies on top of each other, and copies turned about one centre.
TEST(SDTree, StackedFacesKeepTheTreeSmall) {
  constexpr long long cap = 8LL << 20;
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned" : "identical");
    Tree tree;
    for (int k = 0; k < 64; ++k) {
      const float angle = turned ? float(k) * 0.1f : 0.0f;
      const float c = std::cos(angle), s = std::sin(angle);
      // The first two corners have (5, 5) as their midpoint, so every copy touches the point the
      // ray below aims at.
      addFace(tree, {P{5 - 4 * c, 5 - 4 * s, 0}, P{5 + 4 * c, 5 + 4 * s, 0}, P{5 - 4 * s, 5 + 4 * c, 0}});
    }
    // A tree that grows without bound is stopped instead of taking the machine's memory.
    KeloProgress progress;
    std::atomic<bool> building{true};
    // Polls the tree's memory every millisecond and aborts the build past 8 MiB; the abort itself
    // then fails the test.
    std::thread watchdog([&] {
      while (building.load()) {
        if (tree.getMemUsage() > cap) progress.setAbort(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    tree.buildTree(&progress, nullptr);
    // Stops the watchdog's loop; join before reading progress so that no abort arrives late.
    building = false;
    watchdog.join();
    EXPECT_FALSE(progress.isAborted());
    // On average each face may sit in at most eight leaves.
    EXPECT_LE(tree.statistics().leafFaceCount, 64 * 8);
    EXPECT_NEAR(treeHit(tree, P{5, 5, -1}, P{0, 0, 1}), 1.0, 1e-9);
  }
}

struct BuildResult {
  Tree::Statistics statistics;
  std::vector<double> hits;
};

// Rebuilds the same faces with the given manager and progress, keeping the statistics and each
// ray's hit distance.
BuildResult buildAndTrace(Tree& tree, const Scene& scene, ThreadManager* manager, KeloProgress* progress = nullptr) {
  tree.buildTree(progress, manager);
  BuildResult result{tree.statistics(), {}};
  for (const auto& [o, d] : scene.rays) result.hits.push_back(treeHit(tree, o, d));
  return result;
}

void expectSame(const BuildResult& a, const BuildResult& b) {
  EXPECT_EQ(a.statistics.nodeCount, b.statistics.nodeCount);
  EXPECT_EQ(a.statistics.leafCount, b.statistics.leafCount);
  EXPECT_EQ(a.statistics.leafFaceCount, b.statistics.leafFaceCount);
  EXPECT_EQ(a.statistics.maxDepth, b.statistics.maxDepth);
  EXPECT_EQ(a.statistics.depthSum, b.statistics.depthSum);
  // Compares distances exactly: a threaded build must give the very same tree, not merely close
  // answers.
  EXPECT_EQ(a.hits, b.hits);
}

TEST(SDTree, ThreadedBuildsAnswerAsUnthreadedOnesDo) {
  const Scene scene = randomScene(11, 20000);
  Tree tree;
  fill(tree, scene);
  ThreadManager manager;
  const BuildResult alone = buildAndTrace(tree, scene, nullptr);
  // Threaded, then unthreaded on the same tree (its workers kept), then threaded again.
  expectSame(buildAndTrace(tree, scene, &manager), alone);
  expectSame(buildAndTrace(tree, scene, nullptr), alone);
  KeloCore core;
  // Only this build is given the core's progress, and it is this core's log that is read below.
  expectSame(buildAndTrace(tree, scene, &manager, core.getProgress()), alone);
  const std::vector<std::string> lines = core.getLog()->lines();
  const std::vector<int> levels = core.getLog()->lineLevels();
  ASSERT_GE(lines.size(), 14u);
  // 640000 bytes are 20000 faces times the 32-byte build record.
  EXPECT_EQ(lines[0], "Allocating memory for build data of 20000 faces (640000 bytes, 0.6 MB).\n");
  EXPECT_EQ(lines[5], "Releasing thread resources.\n");
  EXPECT_EQ(lines[6], "SDTree statistics:\n");
  EXPECT_EQ(lines[7], "  Total number of faces stored: 20000");
  EXPECT_EQ(levels[5], 30000);
  EXPECT_EQ(levels[7], 20000);
}

TEST(SDTree, AnAbortedBuildLeavesAValidTreeAndTheNextBuildIsWhole) {
  const Scene scene = randomScene(13, 20000);
  Tree tree;
  fill(tree, scene);
  ThreadManager manager;
  const BuildResult alone = buildAndTrace(tree, scene, nullptr);
  for (ThreadManager* m : {static_cast<ThreadManager*>(nullptr), &manager}) {
    KeloCore core;
    KeloProgress& progress = *core.getProgress();
    // Aborting before buildTree starts means no leaf gets made.
    progress.setAbort(1);
    tree.buildTree(&progress, m);
    // No leaf was made: the statistics say so without dividing by zero.
    const std::vector<std::string> lines = core.getLog()->lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  Average tree depth: 0"), lines.end());
    // Results are not checked; the queries must only run on the tree the aborted build left.
    for (const auto& [o, d] : scene.rays) treeHit(tree, o, d);
  }
  // The build after the aborts must again match the first, unaborted one.
  expectSame(buildAndTrace(tree, scene, &manager), alone);
}

}  // namespace
}  // namespace KUtils
