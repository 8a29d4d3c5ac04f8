#include <kelocore.h>

#include <gtest/gtest.h>

namespace KUtils {
namespace {

// A layer with a fixed colour answer, transparency and forward-trace result.
struct FixedLayer : BRDFSampler, BSDFSampler {
  Color value, transparency;
  bool front = true;
  FixedLayer(const Color& v, const Color& t) : value(v), transparency(t) {}
  Color getDiffuseColor(Color& mult) override { Color r = mult * value; mult *= transparency; return r; }
  Color getLightMult(Color& mult) override { return getDiffuseColor(mult); }
  Color eval(const KeloContext&, const Vector&, Color& light, Color& orig, float, int) override {
    Color r = light * value;
    light *= transparency;
    orig *= transparency;
    return r;
  }
  void traceForward(KeloContext& rc, int) override {
    rc.resultColor = value;
    rc.resultTransparency = transparency;
  }
  int getNumSamples(const KeloContext&) override { return 4; }
  Color getTransparency(const KeloContext&) override { return transparency; }
  KeloContext* getNewContext(const KeloContext&, int&, int) override { return nullptr; }
  float setupContext(const KeloContext&, KeloContext&, float, int) override { return 0.0f; }
  BRDFSampler* getBRDF(BSDFSide side) override { return side == BSDF_FRONT && front ? this : nullptr; }
};

// Three layers as the car paint stacks them: a coat passing 0.75 by its layer colour, flakes passing 0.5 by their
// layer colour, and an opaque base whose own transparency is 0.
struct ThreeLayers : ::testing::Test {
  KeloContext rc;
  FixedLayer coat{Color(0.2f), Color(0.0f)};
  FixedLayer flakes{Color(0.4f), Color(0.0f)};
  FixedLayer base{Color(0.8f), Color(0.0f)};
  LayeredBSDF stack;

  void SetUp() override {
    stack.setNumBSDFs(rc, 3, 0);
    stack.setTransparency(Color(0.0f));
    stack.setBSDF(0, &coat, Color(0.75f), 0);
    stack.setBSDF(1, &flakes, Color(0.5f), 0);
    stack.setBSDF(2, &base, Color(0.0f), 0);
  }
};

// A layer's answers count with what reaches it times what it does not pass on untouched.
TEST_F(ThreeLayers, WeightsAreWhatReachesALayerAndMeetsItsBRDF) {
  ASSERT_EQ(stack.getBRDF(BSDF_FRONT), &stack);
  EXPECT_EQ(stack.layerWeight(0), Color(0.25f));
  EXPECT_EQ(stack.layerWeight(1), Color(0.375f));
  EXPECT_EQ(stack.layerWeight(2), Color(0.375f));
  Color weight;
  EXPECT_EQ(stack.getNumSubBRDFs(), 3);
  EXPECT_EQ(stack.getSubBRDF(2, weight), &base);
  EXPECT_EQ(weight, Color(0.375f));
}

TEST_F(ThreeLayers, AnswersAreWeightedSumsAndTheStackTransparencyIsItsOwn) {
  stack.getBRDF(BSDF_FRONT);
  const float expected = 0.25f * 0.2f + 0.375f * 0.4f + 0.375f * 0.8f;
  Color light(1.0f), orig(1.0f);
  EXPECT_FLOAT_EQ(stack.eval(rc, Vector(0, 0, 1), light, orig, 1.0f, 3).r, expected);
  EXPECT_EQ(light, Color(0.0f));
  EXPECT_EQ(orig, Color(0.0f));
  Color mult(1.0f);
  EXPECT_FLOAT_EQ(stack.getLightMult(mult).r, expected);
  stack.traceForward(rc, 1);
  EXPECT_FLOAT_EQ(rc.resultColor.r, expected);
  EXPECT_EQ(rc.resultTransparency, Color(0.0f));
  EXPECT_EQ(stack.getTransparency(rc), Color(0.0f));
  EXPECT_EQ(stack.getNumSamples(rc), 12);
}

TEST_F(ThreeLayers, ALayersOwnTransparencyAlsoPassesLight) {
  // The base layer of the car paint: a reflection whose own transparency lets light on to the diffuse layer.
  FixedLayer reflection{Color(0.5f), Color(0.6f)};
  LayeredBSDF baseLayer;
  baseLayer.setNumBSDFs(rc, 2, 0);
  baseLayer.setTransparency(Color(0.0f));
  baseLayer.setBSDF(0, &reflection, Color(0.0f), 0);
  baseLayer.setBSDF(1, &base, Color(0.0f), 0);
  baseLayer.getBRDF(BSDF_FRONT);
  EXPECT_EQ(baseLayer.layerWeight(1), Color(0.6f));
  // With a layer colour too, the BRDF's transparency applies to the light the layer colour does not pass.
  baseLayer.setBSDF(0, &reflection, Color(0.5f), 0);
  baseLayer.getBRDF(BSDF_FRONT);
  EXPECT_EQ(baseLayer.layerWeight(0), Color(0.5f));
  EXPECT_EQ(baseLayer.layerWeight(1), Color(0.5f + 0.5f * 0.6f));
}

// White layers that each reflect all the light meeting them and pass the rest on: the stack reflects exactly what
// arrives, never more, whatever the layer colours and transparencies.
TEST(LayeredBSDF, ReflectsNoMoreThanArrives) {
  KeloContext rc;
  struct Case {
    float pass0, t0, pass1, t1;
  };
  const Case cases[] = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.3f, 0.0f, 0.6f, 0.0f}, {0.3f, 0.5f, 0.6f, 0.2f},
                        {1.0f, 0.0f, 0.0f, 0.9f}, {0.0f, 1.0f, 0.5f, 0.5f}};
  for (const Case& c : cases) {
    // A layer whose BRDF reflects everything its transparency does not let through.
    FixedLayer top{Color(1.0f - c.t0), Color(c.t0)}, middle{Color(1.0f - c.t1), Color(c.t1)};
    FixedLayer bottom{Color(1.0f), Color(0.0f)};
    LayeredBSDF stack;
    stack.setNumBSDFs(rc, 3, 0);
    stack.setBSDF(0, &top, Color(c.pass0), 0);
    stack.setBSDF(1, &middle, Color(c.pass1), 0);
    stack.setBSDF(2, &bottom, Color(0.0f), 0);
    stack.getBRDF(BSDF_FRONT);
    Color light(1.0f), orig(1.0f);
    EXPECT_NEAR(stack.eval(rc, Vector(0, 0, 1), light, orig, 1.0f, 3).r, 1.0f, 1e-6f)
        << c.pass0 << " " << c.t0 << " " << c.pass1 << " " << c.t1;
  }
}

TEST_F(ThreeLayers, NoLayerWithABRDFMeansNoBRDF) {
  coat.front = flakes.front = base.front = false;
  EXPECT_EQ(stack.getBRDF(BSDF_FRONT), nullptr);
  coat.front = true;
  EXPECT_EQ(stack.getBRDF(BSDF_FRONT), &stack);
  // A missing layer passes nothing of its own: only its layer colour.
  EXPECT_EQ(stack.layerWeight(2), Color(0.375f));
}

struct Recorder : RenderChannelWriter {
  int ids = 0;
  Color last;
  int isWanted(int id) const override { return id == 7; }
  void write(int, const Color& c) override { ++ids; last = c; }
};

TEST_F(ThreeLayers, ForwardTraceWritesTheResultToTheWantedRenderChannels) {
  Table<int, 100> channels;
  channels.append(7);
  channels.append(8);
  stack.setRenderChannels(channels);
  Recorder recorder;
  rc.channelWriter = &recorder;
  stack.getBRDF(BSDF_FRONT);
  stack.traceForward(rc, 1);
  EXPECT_EQ(recorder.ids, 1);
  EXPECT_EQ(recorder.last, rc.resultColor);
}

}  // namespace
}  // namespace KUtils
