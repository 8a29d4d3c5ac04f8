/*
 * Tests BumpBRDFSampler as a wrapper around another BSDF. getBRDF must run first: it takes the
 * wrapped BSDF's BRDF for a side and returns either the wrapper or null. traceForward hands the
 * wrapped BRDF either the bump normal or the context's own normal, depending on the mode, and
 * leaves the context's normal and hit point bit for bit as they were. Before a BRDF is bound, each
 * forwarded call answers with a fixed neutral value. A normals render channel is written only when
 * the writer asks for it.
 */
#include "carpaint/bump_brdf_sampler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "carpaint/diffuse_brdf.h"
#include "carpaint/lobe_test_support.h"

namespace KUtils {
namespace {

// A BRDF that records the shading normal it sees while it traces forward.
struct NormalRecorder : BRDFSampler, BSDFSampler {
  // The context's normal at the moment the wrapper called traceForward, which is the normal the
  // wrapper chose to pass on.
  Vector seenNormal;
  // Cleared to make getBRDF answer null for every side.
  bool hasBRDF = true;
  // Each query answers a distinct constant (0.5, 0.25, 0.125) so a test can tell which call the
  // wrapper forwarded.
  Color getDiffuseColor(Color&) override { return Color(0.5f); }
  Vector getDiffuseNormal(const KeloContext&) override { return Vector(0.0f, 1.0f, 0.0f); }
  Color getLightMult(Color&) override { return Color(0.5f); }
  Color eval(const KeloContext&, const Vector&, Color&, Color&, float, int) override { return Color(0.25f); }
  void traceForward(KeloContext& rc, int) override {
    seenNormal = rc.normal;
    rc.resultColor = Color(0.125f);
  }
  Color getTransparency(const KeloContext&) override { return Color(0.0f); }
  KeloContext* getNewContext(const KeloContext&, int&, int) override { return nullptr; }
  float setupContext(const KeloContext&, KeloContext&, float, int) override { return 0.0f; }
  // Hands back itself, so one object is both the BSDF the wrapper holds and the BRDF it binds.
  BRDFSampler* getBRDF(BSDFSide) override { return hasBRDF ? this : nullptr; }
};

struct NormalsChannel : RenderChannelWriter {
  bool wanted = true;
  std::vector<std::pair<int, Color>> written;
  // Wants only the normals channel, and only while wanted is set.
  int isWanted(int id) const override { return wanted && id == RenderChannelsInfo::normalsChannel; }
  void write(int id, const Color& c) override { written.emplace_back(id, c); }
};

// Compares the bytes rather than using float ==, so +0 and -0, which == treats as equal, count as
// different here.
bool sameBits(const Vector& a, const Vector& b) { return std::memcmp(&a, &b, sizeof(Vector)) == 0; }
bool sameBits(const TracePoint& a, const TracePoint& b) { return std::memcmp(&a, &b, sizeof(TracePoint)) == 0; }

TEST(BumpSampler, TraceForwardLeavesNormalAndHitPointBitExact) {
  // Two flips times two modes gives four runs, each with a fresh context and wrapper.
  for (int flip = 0; flip < 2; ++flip)
    for (int mode : {BumpBRDFSampler::useBumpNormal, BumpBRDFSampler::noBump}) {
      ShadingPoint sp;
      sp.rc.normal = normalize(Vector(0.1f, 0.2f, 0.97f));
      sp.rc.hitPoint = TracePoint(0.1, 0.7, 1e-9);
      sp.rc.normalFlip = flip;
      // Copies taken before the call, for the byte comparisons afterwards.
      const Vector normalBefore = sp.rc.normal;
      const TracePoint hitBefore = sp.rc.hitPoint;
      NormalRecorder wrapped;
      BumpBRDFSampler bump;
      bump.bumpNormal = normalize(Vector(0.3f, 0.0f, 0.95f));
      bump.bumpMode = mode;
      bump.bsdf = &wrapped;
      // Binds the wrapped BRDF; without this step traceForward has nothing to forward to.
      ASSERT_EQ(bump.getBRDF(BSDF_FRONT), &bump);
      bump.traceForward(sp.rc, 1);
      EXPECT_TRUE(sameBits(sp.rc.normal, normalBefore));
      EXPECT_TRUE(sameBits(sp.rc.hitPoint, hitBefore));
      // The bump normal is in the context's orientation already: the flip changes nothing.
      const Vector expectedSeen = mode == BumpBRDFSampler::useBumpNormal ? bump.bumpNormal : normalBefore;
      // In useBumpNormal mode the recorder saw the bump normal, and in noBump mode the untouched
      // context normal.
      EXPECT_EQ(wrapped.seenNormal, expectedSeen);
      // The wrapped BRDF's result reaches the context unchanged.
      EXPECT_EQ(sp.rc.resultColor, Color(0.125f));
    }
}

TEST(BumpSampler, DiffuseNormalByMode) {
  ShadingPoint sp;
  NormalRecorder wrapped;
  BumpBRDFSampler bump;
  bump.bumpNormal = Vector(1.0f, 0.0f, 0.0f);
  bump.bsdf = &wrapped;
  // Called only to bind the recorder; the returned pointer is not needed here.
  bump.getBRDF(BSDF_FRONT);
  bump.bumpMode = BumpBRDFSampler::noBump;
  // noBump forwards the question to the recorder, which answers (0, 1, 0).
  EXPECT_EQ(bump.getDiffuseNormal(sp.rc), Vector(0.0f, 1.0f, 0.0f));
  bump.bumpMode = BumpBRDFSampler::useBumpNormal;
  EXPECT_EQ(bump.getDiffuseNormal(sp.rc), Vector(1.0f, 0.0f, 0.0f));
  // Even with the flip set, the bump normal comes back as stored.
  sp.rc.normalFlip = 1;
  EXPECT_EQ(bump.getDiffuseNormal(sp.rc), Vector(1.0f, 0.0f, 0.0f));
}

TEST(BumpSampler, NoWrappedBRDFForASideMeansNoneForTheWrapper) {
  NormalRecorder wrapped;
  wrapped.hasBRDF = false;
  BumpBRDFSampler bump;
  bump.bsdf = &wrapped;
  EXPECT_EQ(bump.getBRDF(BSDF_FRONT), nullptr);
  // Besides returning null, the wrapper keeps no BRDF pointer.
  EXPECT_EQ(bump.brdf, nullptr);
}

// Before getBRDF has set the wrapped BRDF, every forwarded operation answers without touching it.
TEST(BumpSampler, ForwardedOperationsBeforeGetBRDFAreSafe) {
  ShadingPoint sp;
  BumpBRDFSampler bump;
  bump.bumpMode = BumpBRDFSampler::noBump;
  Color mult(1.0f), light(1.0f), orig(1.0f);
  int samplerId = 0;
  EXPECT_EQ(bump.getDiffuseColor(mult), Color(0.0f));
  EXPECT_EQ(bump.getLightMult(mult), Color(0.0f));
  EXPECT_EQ(bump.eval(sp.rc, Vector(0, 0, 1), light, orig, 1.0f, 3), Color(0.0f));
  bump.multiplyLight(2.0f);
  bump.lightFinished(0);
  EXPECT_EQ(bump.isEnabled(), 0);
  EXPECT_EQ(bump.getNumSamples(sp.rc), 0);
  // The neutral transparency is full (1), unlike the other colours, which are 0.
  EXPECT_EQ(bump.getTransparency(sp.rc), Color(1.0f));
  EXPECT_EQ(bump.getNewContext(sp.rc, samplerId, 1), nullptr);
  EXPECT_EQ(bump.setupContext(sp.rc, sp.rc, 0.5f, 0), 0.0f);
  EXPECT_EQ(bump.getNumSubBRDFs(), 0);
  Color weight;
  EXPECT_EQ(bump.getSubBRDF(0, weight), nullptr);
  // With nothing bound, the diffuse normal is the context's own.
  EXPECT_EQ(bump.getDiffuseNormal(sp.rc), sp.rc.diffuseNormal);
  EXPECT_EQ(bump.getVolume(sp.rc), nullptr);
  EXPECT_EQ(bump.getBRDF(BSDF_FRONT), nullptr);
  bump.traceForward(sp.rc, 1);
  // With no wrapped BRDF, tracing leaves the context fully transparent.
  EXPECT_EQ(sp.rc.resultTransparency, Color(1.0f));
  EXPECT_EQ(bump.getRenderChannels(), nullptr);
}

TEST(BumpSampler, ForwardsToTheWrappedBRDF) {
  ShadingPoint sp;
  NormalRecorder wrapped;
  BumpBRDFSampler bump;
  bump.bsdf = &wrapped;
  bump.getBRDF(BSDF_FRONT);
  Color mult(1.0f), light(1.0f), orig(1.0f);
  EXPECT_EQ(bump.getDiffuseColor(mult), Color(0.5f));
  EXPECT_EQ(bump.eval(sp.rc, Vector(0, 0, 1), light, orig, 1.0f, 3), Color(0.25f));
  EXPECT_EQ(bump.getTransparency(sp.rc), Color(0.0f));
  // Zero even though the recorder defines no self-illumination of its own.
  EXPECT_EQ(bump.getSelfIllumination(sp.rc), Color(0.0f));
}

TEST(BumpSampler, WritesTheScreenSpaceNormalWhenWanted) {
  ShadingPoint sp;
  // The view runs straight down -z, and the differentials step along +x and -y.
  sp.rc.rayDir = Vector(0.0f, 0.0f, -1.0f);
  sp.rc.dDdx = Vector(0.01f, 0.0f, 0.0f);
  sp.rc.dDdy = Vector(0.0f, -0.01f, 0.0f);
  NormalsChannel channel;
  sp.rc.channelWriter = &channel;
  NormalRecorder wrapped;
  BumpBRDFSampler bump;
  bump.bsdf = &wrapped;
  bump.bumpMode = BumpBRDFSampler::noBump;
  bump.getBRDF(BSDF_FRONT);
  bump.traceForward(sp.rc, 1);
  ASSERT_EQ(channel.written.size(), 1u);
  EXPECT_EQ(channel.written[0].first, 131);
  // N = (0, 0, 1) = -1 * D: (x, y, z) = (0, 0, -1), written as (0, 0, 1).
  EXPECT_NEAR(channel.written[0].second.b, 1.0f, 1e-6f);
  EXPECT_NEAR(channel.written[0].second.r, 0.0f, 1e-6f);
  // Once the channel stops asking, a second trace adds no entry, so the count stays at 1.
  channel.wanted = false;
  bump.traceForward(sp.rc, 1);
  EXPECT_EQ(channel.written.size(), 1u);
}

TEST(BumpSampler, DegenerateRayDifferentialsGiveZZeroZOne) {
  ShadingPoint sp;
  // Only the normal is set, and it is tilted; the (0, 0, 1) answer therefore does not follow that
  // normal.
  sp.rc.normal = normalize(Vector(0.5f, 0.2f, 0.8f));
  EXPECT_EQ(BumpBRDFSampler::screenNormal(sp.rc), Vector(0.0f, 0.0f, 1.0f));
}

}  // namespace
}  // namespace KUtils
