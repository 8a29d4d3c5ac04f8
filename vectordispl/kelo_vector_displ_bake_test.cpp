#include "vectordispl/kelo_vector_displ_bake.h"

#include <gtest/gtest.h>

#include <hostsdk_control.h>
#include <host/simple_mesh_object.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "vectordispl/class_descs.h"
#include "vectordispl/param_ids.h"
#include "vectordispl/test_shading_point.h"

namespace {

using KUtils::Vector;

struct Deleter {
  void operator()(Animatable* a) const { a->DeleteThis(); }
};
using BakePtr = std::unique_ptr<KeloVectorDisplBake, Deleter>;

// The unit square of texture space as a quad of two faces: corner (x, y) at height(x, y) plus the offset, texture
// coordinates (x, y) in each of the channels. A mirrored quad winds the other way round in texture space.
struct Quad {
  Point3 offset;
  bool mirrored = false;
  float slopeY = 0.0f;  // height grows by slopeY per unit of y
};

Mesh quads(const std::vector<Quad>& list, const std::vector<int>& channels = {1}) {
  Mesh mesh;
  std::vector<UVVert> uvs;
  for (const Quad& q : list) {
    const int base = mesh.getNumVerts();
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}) {
      mesh.verts.push_back(Point3(x, y, y * q.slopeY) + q.offset);
      uvs.push_back(UVVert(x, y, 0.0f));
    }
    Face a, b;
    if (q.mirrored) {
      a.setVerts(base, base + 2, base + 1);
      b.setVerts(base, base + 3, base + 2);
    } else {
      a.setVerts(base, base + 1, base + 2);
      b.setVerts(base, base + 2, base + 3);
    }
    mesh.faces.push_back(a);
    mesh.faces.push_back(b);
  }
  for (int channel : channels) {
    mesh.setMapSupport(channel);
    mesh.setNumMapVerts(channel, int(uvs.size()));
    for (size_t i = 0; i < uvs.size(); ++i) mesh.mapVerts(channel)[i] = uvs[i];
    for (int f = 0; f < mesh.getNumFaces(); ++f) {
      const DWORD* v = mesh.faces[size_t(f)].v;
      mesh.mapFaces(channel)[f].setTVerts(int(v[0]), int(v[1]), int(v[2]));
    }
  }
  return mesh;
}

// A bake material aimed at a target node that holds the mesh under a transform.
struct Bake {
  explicit Bake(Mesh mesh, Matrix3 tm = Matrix3()) : object(std::move(mesh)) {
    node->SetObjectRef(&object);
    node->SetNodeTM(0, tm);
    block()->SetValue(pb_target_geometry, 0, node.get());
  }
  IParamBlock2* block() { return material->GetParamBlock(0); }
  void update() {
    Interval valid = FOREVER;
    material->Update(0, valid);
  }
  // The colour at texture coordinates (u, v) of a sample at a world point on a surface with the tangent frame
  // (U, V, N).
  Color shade(float u, float v, Vector point, Vector U = Vector(1, 0, 0), Vector V = Vector(0, 1, 0),
              Vector N = Vector(0, 0, 1)) {
    ShadingPoint sample(point, N);
    sample.uvw.uvw = Vector(u, v, 0.0f);
    sample.uvw.u = U;
    sample.uvw.v = V;
    material->Shade(sample.sc);
    return sample.sc.out.c;
  }

  BakePtr material{static_cast<KeloVectorDisplBake*>(vectorDisplBakeClassDesc.Create(FALSE))};
  SimpleMeshObject object;
  std::unique_ptr<INode> node = std::make_unique<INode>();
};

void expectColour(const Color& got, const Color& expected) {
  EXPECT_NEAR(got.r, expected.r, 1e-5f);
  EXPECT_NEAR(got.g, expected.g, 1e-5f);
  EXPECT_NEAR(got.b, expected.b, 1e-5f);
}

TEST(KeloVectorDisplBake, AConstantDisplacementBakesToItsClosedFormColour) {
  struct Case {
    Point3 offset;
    float amount, shift;
    Color expected;
  };
  const Case cases[] = {
      {Point3(0, 0, 0), 1.0f, -0.5f, Color(0.5f, 0.5f, 0.5f)},
      {Point3(1, 0, 0), 1.0f, -0.5f, Color(1.0f, 0.5f, 0.5f)},
      {Point3(0, -1, 0), 1.0f, -0.5f, Color(0.5f, 0.0f, 0.5f)},
      {Point3(0.2f, 0.4f, 0.6f), 2.0f, 0.1f, Color(0.55f, 0.6f, 0.25f)},
  };
  for (const Case& c : cases) {
    Bake bake(quads({Quad{c.offset}}));
    bake.block()->SetValue(pb_displacement_amount, 0, c.amount);
    bake.block()->SetValue(pb_displacement_shift, 0, c.shift);
    bake.update();
    for (const auto& [u, v] : {std::pair{0.3f, 0.6f}, {0.9f, 0.1f}, {0.5f, 0.5f}})
      expectColour(bake.shade(u, v, Vector(u, v, 0)), c.expected);
    // Outside the target's texture space: no displacement.
    expectColour(bake.shade(1.5f, 0.5f, Vector(1.5f, 0.5f, 0)),
                 Color(0.5f, 0.5f, -c.shift / c.amount));
  }
}

TEST(KeloVectorDisplBake, TheMirroredFaceWins) {
  for (bool mirroredFirst : {false, true}) {
    const Quad plain{Point3(0, 0, 0.25f)}, mirrored{Point3(0, 0, 0.75f), true};
    Bake bake(mirroredFirst ? quads({mirrored, plain}) : quads({plain, mirrored}));
    bake.update();
    expectColour(bake.shade(0.4f, 0.7f, Vector(0.4f, 0.7f, 0)), Color(0.5f, 0.5f, 1.25f));
  }
}

// Both nodes turned and moved alike: the offset and the frame turn together, and the colours stay.
TEST(KeloVectorDisplBake, ATurnedBakeGivesTheSameColours) {
  const float a = 0.7f, b = 0.4f;
  const Point3 x(std::cos(a), std::sin(a), 0.0f);
  const Point3 y(-std::sin(a) * std::cos(b), std::cos(a) * std::cos(b), std::sin(b));
  const Point3 z(std::sin(a) * std::sin(b), -std::cos(a) * std::sin(b), std::cos(b));
  const Point3 move(3.0f, -2.0f, 5.0f);
  const Matrix3 tm(x, y, z, move);
  Bake straight(quads({Quad{Point3(0.3f, -0.2f, 0.4f)}}));
  Bake turned(quads({Quad{Point3(0.3f, -0.2f, 0.4f)}}), tm);
  straight.update();
  turned.update();
  auto v = [](const Point3& p) { return Vector(p.x, p.y, p.z); };
  for (const auto& [s, t] : {std::pair{0.3f, 0.6f}, {0.8f, 0.2f}}) {
    const Color expected = straight.shade(s, t, Vector(s, t, 0));
    expectColour(expected, Color(0.65f, 0.4f, 0.9f));
    expectColour(turned.shade(s, t, v(tm.PointTransform(Point3(s, t, 0))), v(x), v(y), v(z)), expected);
  }
}

TEST(KeloVectorDisplBake, AChannelTheTargetLacksGivesTheMissColour) {
  struct Case {
    std::vector<int> meshChannels;
    int channel;
    bool hits;
  };
  const Case cases[] = {{{1}, 1, true}, {{1}, 3, false}, {{1, 3}, 3, true}, {{0}, 0, true}, {{3}, 1, false}};
  for (const Case& c : cases) {
    Bake bake(quads({Quad{Point3(1, 0, 0)}}, c.meshChannels));
    bake.block()->SetValue(pb_map_channel, 0, c.channel);
    bake.update();
    ShadingPoint sample(Vector(0.5f, 0.5f, 0));
    sample.uvw.channels = {{c.channel, true}};
    sample.uvw.uvw = Vector(0.5f, 0.5f, 0);
    bake.material->Shade(sample.sc);
    EXPECT_FLOAT_EQ(sample.sc.out.c.r, c.hits ? 1.0f : 0.5f) << "channel " << c.channel;
  }
}

// The target emptied or its node deleted: the old tree is gone, and nothing reads the node that was.
TEST(KeloVectorDisplBake, WithoutATargetTheOldTreeIsGone) {
  for (const bool deleted : {false, true}) {
    Bake bake(quads({Quad{Point3(1, 0, 0)}}));
    bake.update();
    EXPECT_FLOAT_EQ(bake.shade(0.5f, 0.5f, Vector(0.5f, 0.5f, 0)).r, 1.0f);
    if (deleted)
      bake.node.reset();
    else
      bake.block()->SetValue(pb_target_geometry, 0, static_cast<INode*>(nullptr));
    EXPECT_EQ(bake.block()->GetINode(pb_target_geometry), nullptr);
    bake.update();
    EXPECT_FLOAT_EQ(bake.shade(0.5f, 0.5f, Vector(0.5f, 0.5f, 0)).r, 0.5f) << (deleted ? "deleted" : "emptied");
  }
}

// The tree is taken in world space: moving the target node rebuilds it.
TEST(KeloVectorDisplBake, FollowsItsTargetNodeWhenItMoves) {
  Bake bake(quads({Quad{Point3(0, 0, 0)}}));
  bake.update();
  EXPECT_FLOAT_EQ(bake.shade(0.5f, 0.5f, Vector(0.5f, 0.5f, 0)).r, 0.5f);
  Matrix3 moved;
  moved.SetTrans(Point3(1, 0, 0));
  bake.node->SetNodeTM(0, moved);
  bake.update();
  EXPECT_FLOAT_EQ(bake.shade(0.5f, 0.5f, Vector(0.5f, 0.5f, 0)).r, 1.0f);
}

TEST(KeloVectorDisplBake, DegenerateFramesAndAZeroAmountGiveFiniteColours) {
  Bake bake(quads({Quad{Point3(0.2f, 0.4f, 0.6f)}}));
  bake.update();
  // A frame without volume: the offset is taken in world axes.
  expectColour(bake.shade(0.5f, 0.5f, Vector(0.5f, 0.5f, 0), Vector(1, 0, 0), Vector(1, 0, 0)),
               Color(0.6f, 0.7f, 1.1f));
  bake.block()->SetValue(pb_displacement_amount, 0, 0.0f);
  bake.update();
  expectColour(bake.shade(0.5f, 0.5f, Vector(0.5f, 0.5f, 0)), Color(0.5f, 0.5f, 0.0f));
}

class Sink : public KUtils::ExtraDataSink {
 public:
  void setData(int id, const Vector& value) override { received.emplace_back(id, value); }
  std::vector<std::pair<int, Vector>> received;
};

TEST(KeloVectorDisplBake, TheTargetNormalGoesToTheRendererInTheFlippedFrame) {
  // A target rising along y: its normal (0, -s, c) has the coordinates (0, s, c) in the frame (U, -V, N).
  const float slope = 0.75f, s = 0.6f, c = 0.8f;
  Bake bake(quads({Quad{Point3(), false, slope}}));
  bake.update();
  for (int kind : {KUtils::RAY_CAMERA, KUtils::RAY_SHADOW}) {
    ShadingPoint sample(Vector(0.5f, 0.5f, 0));
    sample.uvw.uvw = Vector(0.5f, 0.5f, 0);
    Sink sink;
    sample.rc.extraData = &sink;
    sample.rc.rayKind = kind;
    bake.material->Shade(sample.sc);
    if (kind == KUtils::RAY_SHADOW) {
      EXPECT_TRUE(sink.received.empty());
      continue;
    }
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_EQ(sink.received[0].first, 131);
    EXPECT_NEAR(sink.received[0].second.x, 0.0f, 1e-5f);
    EXPECT_NEAR(sink.received[0].second.y, s, 1e-5f);
    EXPECT_NEAR(sink.received[0].second.z, c, 1e-5f);
  }
}

TEST(KeloVectorDisplBake, AnotherRenderersContextGetsNoOutput) {
  Bake bake(quads({Quad{Point3(1, 0, 0)}}));
  bake.update();
  ShadeContext other;
  other.out.c = Color(0.25f, 0.25f, 0.25f);
  bake.material->Shade(other);
  EXPECT_EQ(other.out.c, Color(0.25f, 0.25f, 0.25f));
}

// The host may ask for the validity (and so rebuild) while render threads shade: they keep the state they took.
TEST(KeloVectorDisplBake, RebuildingWhileShadingIsSafe) {
  Bake bake(quads({Quad{Point3(1, 0, 0)}}));
  bake.update();
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> shaders;
  for (int t = 0; t < 3; ++t)
    shaders.emplace_back([&] {
      while (!done.load())
        if (bake.shade(0.5f, 0.5f, Vector(0.5f, 0.5f, 0)).r != 1.0f) ++wrong;
    });
  for (int i = 0; i < 20; ++i) {
    bake.block()->SetValue(pb_displacement_shift, 0, -0.5f - 0.01f * float(i));
    bake.material->Validity(0);
  }
  done = true;
  for (std::thread& shader : shaders) shader.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
