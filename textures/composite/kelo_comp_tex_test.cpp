/*
 * Tests the composite texture through its host interface. Colour channels and the mono are checked
 * for each operator against an independent reference table, and the perturbation rules against
 * numeric derivatives. Other tests cover the cache's validity, the host queries, the automatic
 * dialog's layout, cloning and a scene round trip. Each test gets a fresh texture from the class
 * descriptor and sets sources and operator through the fixture, which runs Update after each
 * operator change so the cache follows the block.
 */
#include "textures/test_fixed_texmap.h"
#include "textures/composite/kelo_comp_tex.h"

#include <gtest/gtest.h>

#include <hostsdk.h>
#include <hostsdk_control.h>
#include <host/class_directory.h>
#include <host/scene_file.h>
#include <win/resource_table.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "plugin/module.h"
#include "textures/composite/class_desc.h"
#include "textures/composite/param_ids.h"

namespace {

using CompTexPtr = std::unique_ptr<KeloCompTex, void (*)(KeloCompTex*)>;
// The texture is created through the class descriptor, as the host would create it, and released
// with DeleteThis rather than delete.
CompTexPtr newCompTex() {
  return CompTexPtr(static_cast<KeloCompTex*>(keloCompTexClassDesc.Create(FALSE)),
                    [](KeloCompTex* t) { t->DeleteThis(); });
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The operators as written down apart from the texture: a table of what each gives.
float reference(int op, float a, float b) {
  if (op == 0) return a + b;
  if (op == 1) return a - b;
  // Difference is written as a branch rather than with fabs, so the texture's fabs is checked by a
  // separate formula; equal values give zero on either branch.
  if (op == 2) return a > b ? a - b : b - a;
  if (op == 3) return a * b;
  if (op == 4) {
    // Mirrors divideGuard. For the pair (1e-13, 0), B is nearly zero; for (0.5, 0.5), the values
    // tie. Both give 1.
    if (std::fabs(a - b) < 1e-12f || std::fabs(b) < 1e-12f) return 1.0f;
    return a / b;
  }
  // With NaN the comparison is false and B is taken, so Minimum of (NaN, 0.5) gives 0.5 and
  // Minimum of (0.5, NaN) gives NaN.
  if (op == 5) return (a < b) ? a : b;
  if (op == 6) return (a > b) ? a : b;
  // Any operator outside 0 to 6, such as -1 or 7 in the loops, is expected to give 0.
  return 0.0f;
}

void expectSame(float got, float expected, const std::string& what) {
  // NaN compares unequal to everything, itself included, so a NaN expectation is checked with
  // isnan instead of equality.
  if (std::isnan(expected))
    EXPECT_TRUE(std::isnan(got)) << what;
  else
    EXPECT_FLOAT_EQ(got, expected) << what;
}

struct CompTexTest : ::testing::Test {
  CompTexPtr tex = newCompTex();
  ShadeContext sc;
  // a and b keep the current sources for identity and update-count checks; SetSubTexmap hands the
  // objects themselves to the block.
  FixedTexmap* a = nullptr;
  FixedTexmap* b = nullptr;

  void setSources(FixedTexmap* newA, FixedTexmap* newB) {
    tex->SetSubTexmap(0, newA);
    tex->SetSubTexmap(1, newB);
    a = newA;
    b = newB;
  }
  void setOperator(int op, TimeValue t = 0) {
    // Update rereads only when its interval misses t. At the same t, these tests therefore rely on
    // the block change having emptied the cache, which the validity test checks directly.
    tex->GetParamBlock(0)->SetValue(pb_operator, 0, op);
    Interval valid = FOREVER;
    tex->Update(t, valid);
  }
};

// Each operator on each channel, over ties, values near zero and NaN, against the reference table.
TEST_F(CompTexTest, EveryOperatorOnEveryChannelMatchesTheReference) {
  // The pairs cover ties, a value below the divide guard's 1e-12 on either side, a negative value,
  // NaN on either side, and zeros of opposite sign.
  const float pairs[][2] = {{0.2f, 0.7f}, {0.7f, 0.2f}, {0.5f, 0.5f}, {1e-13f, 0.0f}, {0.3f, 1e-13f},
                            {-2.0f, 0.5f}, {kNaN, 0.5f}, {0.5f, kNaN},  {0.0f, -0.0f}};
  for (const auto& p : pairs) {
    // Each channel gets the pair in its own place, the others something else.
    setSources(new FixedTexmap(AColor(p[0], 0.1f, p[0], p[0]), p[0], Point3()),
               new FixedTexmap(AColor(p[1], 0.9f, p[1], p[1]), p[1], Point3()));
    // The loop runs from -1 to 7, so the values just outside the seven operators check the zero
    // default.
    for (int op = -1; op <= 7; ++op) {
      setOperator(op);
      const AColor c = tex->EvalColor(sc);
      const std::string what = "op " + std::to_string(op) + " on " + std::to_string(p[0]) + ", " + std::to_string(p[1]);
      expectSame(c.r, reference(op, p[0], p[1]), what + " r");
      // Green always gets 0.1 from A and 0.9 from B. For example, Subtract gives -0.8 and Divide
      // gives 0.1 / 0.9, about 0.111.
      expectSame(c.g, reference(op, 0.1f, 0.9f), what + " g");
      expectSame(c.b, reference(op, p[0], p[1]), what + " b");
      expectSame(c.a, reference(op, p[0], p[1]), what + " a");
      expectSame(tex->EvalMono(sc), reference(op, p[0], p[1]), what + " mono");
    }
  }
}

TEST_F(CompTexTest, WithoutSourcesOnlyDivideGivesOne) {
  // Before any Update the operator is -1 and both sources are null, so the colour is all zero.
  EXPECT_EQ(tex->EvalColor(sc), AColor(0.0f, 0.0f, 0.0f, 0.0f)) << "before the first Update";
  for (int op = 0; op <= 7; ++op) {
    setOperator(op);
    // With no sources both sides are 0. Divide's guard sees a tie and gives 1; every other
    // operator gives 0.
    const float expected = op == 4 ? 1.0f : 0.0f;
    EXPECT_EQ(tex->EvalColor(sc), AColor(expected, expected, expected, expected)) << op;
    EXPECT_EQ(tex->EvalMono(sc), expected) << op;
    // Each rule combines two zero perturbations, and Divide's guard answers zero, so every
    // operator gives the zero vector.
    EXPECT_EQ(tex->EvalNormalPerturb(sc), Point3()) << op;
  }
}

TEST_F(CompTexTest, DivideGuardsEachChannel) {
  setSources(new FixedTexmap(AColor(0.5f, 0.2f, 0.0f, 1.0f), 0.0f, Point3()),
             new FixedTexmap(AColor(0.25f, 0.0f, 0.0f, 1.0f), 0.0f, Point3()));
  setOperator(4);
  // Red is 0.5 / 0.25 = 2. Green has B at 0, blue ties at 0 and alpha ties at 1, so each of those
  // is guarded to 1.
  EXPECT_EQ(tex->EvalColor(sc), AColor(2.0f, 1.0f, 1.0f, 1.0f));
}

// Each operator's perturbation rule is the derivative of the operator: with monos a(s) = a0 + s ka and
// b(s) = b0 + s kb along a direction d, and perturbations ka d and kb d, the rule matches a central difference.
TEST_F(CompTexTest, PerturbationRulesAreTheOperatorsDerivatives) {
  const Point3 d(0.3f, -0.2f, 0.9f);
  const struct {
    float a0, ka, b0, kb;
  } cases[] = {{0.5f, 1.0f, 2.0f, 0.0f}, {0.2f, -0.5f, 0.7f, 2.0f}, {1.5f, 0.7f, -0.8f, 0.3f}, {0.9f, 2.0f, 0.4f, -1.0f}};
  for (const auto& k : cases) {
    setSources(new FixedTexmap(AColor(), k.a0, d * k.ka), new FixedTexmap(AColor(), k.b0, d * k.kb));
    for (int op = 0; op <= 6; ++op) {
      setOperator(op);
      // A central difference with step 1e-4, computed in double around s = 0 through the reference
      // table.
      const double h = 1e-4;
      auto f = [&](double s) {
        const double a = k.a0 + s * k.ka, b = k.b0 + s * k.kb;
        return double(reference(op, float(a), float(b)));
      };
      const double slope = (f(h) - f(-h)) / (2.0 * h);
      const Point3 n = tex->EvalNormalPerturb(sc);
      for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(n[axis], slope * d[axis], 2e-2 * (1.0 + std::fabs(slope))) << "op " << op << " case " << k.a0;
    }
  }
  // The example: A's mono 0.5, B's mono 2, only A bumped: the product rule gives 2 nA.
  setSources(new FixedTexmap(AColor(), 0.5f, Point3(1.0f, 0.0f, 0.0f)), new FixedTexmap(AColor(), 2.0f, Point3()));
  setOperator(3);
  EXPECT_EQ(tex->EvalNormalPerturb(sc), Point3(2.0f, 0.0f, 0.0f));
}

// Ties go to B: Difference, Minimum and Maximum answer B's side of the rule when the monos are equal.
TEST_F(CompTexTest, PerturbationTiesGoToB) {
  const Point3 nA(1.0f, 0.0f, 0.0f), nB(0.0f, 1.0f, 0.0f);
  setSources(new FixedTexmap(AColor(), 0.5f, nA), new FixedTexmap(AColor(), 0.5f, nB));
  setOperator(2);
  EXPECT_EQ(tex->EvalNormalPerturb(sc), nB - nA);
  setOperator(5);
  EXPECT_EQ(tex->EvalNormalPerturb(sc), nB);
  setOperator(6);
  EXPECT_EQ(tex->EvalNormalPerturb(sc), nB);
  setOperator(4);
  EXPECT_EQ(tex->EvalNormalPerturb(sc), Point3()) << "the divide guard";
}

// The cache never holds past the time of the last Update, and a change empties it.
TEST_F(CompTexTest, UpdateValidityEndsAtItsTimeAndReachesTheSources) {
  setSources(new FixedTexmap(AColor(0.25f, 0.25f, 0.25f, 1.0f), 0.25f, Point3()),
             new FixedTexmap(AColor(0.5f, 0.5f, 0.5f, 1.0f), 0.5f, Point3()));
  Interval valid = FOREVER;
  // An Update at 100 ends the interval at 100 and calls each source's Update once.
  tex->Update(100, valid);
  EXPECT_EQ(valid, Interval(TIME_NegInfinity, 100));
  EXPECT_EQ(a->updates, 1);
  EXPECT_EQ(tex->Validity(50), Interval(TIME_NegInfinity, 100));
  EXPECT_EQ(a->updates, 1) << "a time inside the interval reads nothing again";
  // At 101, past the interval's end, the texture reads again and A's update count becomes 2.
  tex->Validity(101);
  EXPECT_EQ(a->updates, 2);
  // 0.75 = 0.25 + 0.5, so the operator read from the block is Add.
  EXPECT_FLOAT_EQ(tex->EvalMono(sc), 0.75f);
  // Replacing a source drops the cached one at once: nothing evaluates the old texture before the next Update.
  tex->SetSubTexmap(0, nullptr);
  EXPECT_EQ(tex->EvalColor(sc), AColor(0.0f, 0.0f, 0.0f, 0.0f)) << "operator -1 until the next Update";
  valid = FOREVER;
  tex->Update(101, valid);
  // With A gone its side counts as 0, so Add gives B's 0.5 alone.
  EXPECT_FLOAT_EQ(tex->EvalMono(sc), 0.5f);
}

TEST_F(CompTexTest, HostAnswers) {
  setSources(new FixedTexmap(AColor(), 0.0f, Point3()), new FixedTexmap(AColor(), 0.0f, Point3()));
  EXPECT_EQ(tex->ClassID(), Class_ID(0x20d9613e, 0x2af82b3c));
  TSTR name;
  tex->GetClassName(name);
  EXPECT_EQ(name, "KeloCompTex");
  ASSERT_NE(tex->GetParamBlock(0), nullptr) << "the block is reference 0";
  EXPECT_EQ(tex->GetReference(0), tex->GetParamBlock(0));
  // Reference index 3 still answers the one block.
  EXPECT_EQ(tex->GetReference(3), tex->GetParamBlock(0));
  EXPECT_EQ(tex->GetParamBlockByID(0), tex->GetParamBlock(0));
  // The only block has id 0, so id 1 gives null.
  EXPECT_EQ(tex->GetParamBlockByID(1), nullptr);
  EXPECT_EQ(tex->NumSubs(), 3);
  EXPECT_EQ(tex->SubAnim(1), a);
  EXPECT_EQ(tex->SubAnim(2), b);
  EXPECT_EQ(tex->SubAnim(3), nullptr);
  EXPECT_EQ(tex->SubAnimName(0), "Params");
  EXPECT_EQ(tex->SubAnimName(2), "SourceB");
  EXPECT_EQ(tex->SubAnimName(5), "???");
  EXPECT_EQ(tex->GetSubTexmap(0), a);
  // Every sub-texmap index other than 0 is B, so index 5 returns B.
  EXPECT_EQ(tex->GetSubTexmap(5), b);
  EXPECT_EQ(tex->GetSubTexmapSlotName(0), "SourceA");
  EXPECT_EQ(tex->GetSubTexmapSlotName(7), "SourceB");
  EXPECT_EQ(tex->GetInterface(I_SUBMAP), static_cast<ISubMap*>(tex.get()));
  EXPECT_EQ(tex->GetInterface(0x66B073EA), tex.get());
  // The texture cannot become its own source.
  EXPECT_FALSE(tex->GetParamBlock(0)->SetValue(pb_sourceA, 0, static_cast<Texmap*>(tex.get())));
  EXPECT_EQ(tex->GetSubTexmap(0), a);
  tex->SetGBufID(3);
  setOperator(0);
  // The test expects evaluation to pass the texture's G-buffer id of 3 on to the shade context's
  // output.
  tex->EvalNormalPerturb(sc);
  EXPECT_EQ(sc.out.gbufId, 3);
}

TEST_F(CompTexTest, AutomaticParamDialogShowsTheDialogResource) {
  // Runs the module's process attach before resources are asked for. It then clears roll-out
  // records left by earlier tests, so that the expected count of one holds.
  DllMain(ModuleOfAddress(&keloCompTexClassDesc), DLL_PROCESS_ATTACH, nullptr);
  HostControl::ClearRecords();
  IMtlParams imp;
  ParamDlg* dlg = tex->CreateParamDlg(nullptr, &imp);
  ASSERT_NE(dlg, nullptr);
  const std::vector<HostControl::Rollout> rollouts = HostControl::Rollouts();
  ASSERT_EQ(rollouts.size(), 1u);
  EXPECT_EQ(rollouts[0].dialogResource, IDD_PARAMETERS);
  EXPECT_EQ(rollouts[0].title, "KeloCompTex parameters");
  EXPECT_EQ(rollouts[0].block, tex->GetParamBlock(0));
  // The dialog: the banner with a sunken edge across the top, then the labelled rows; every control of the block.
  ASSERT_NE(rollouts[0].dialog, nullptr);
  EXPECT_TRUE(rollouts[0].unboundControls.empty());
  const ResourceDialog& d = *rollouts[0].dialog;
  EXPECT_EQ(d.header.cx, 211);
  EXPECT_EQ(d.header.cy, 93);
  // The header's item count must match the number of items actually parsed.
  EXPECT_EQ(d.header.cdit, d.items.size());
  EXPECT_STREQ(d.font, "MS Sans Serif");
  EXPECT_EQ(d.pointSize, 8);
  ASSERT_EQ(d.items.size(), 7u);
  const ResourceDialogItem& banner = d.items[0];
  EXPECT_EQ(banner.bitmap, UINT(IDB_BANNER));
  EXPECT_EQ(banner.style, DWORD(SS_BITMAP | SS_SUNKEN));
  EXPECT_EQ(std::vector<short>({banner.x, banner.y, banner.cx, banner.cy}), std::vector<short>({0, 6, 211, 31}));
  struct Row {
    const char* label;
    int control;
    short labelY, controlY, controlHeight;
  };
  const Row rows[] = {{"Source A:", IDC_SOURCE_A, 46, 46, 10},
                      {"Source B:", IDC_SOURCE_B, 59, 59, 10},
                      {"Operator:", IDC_OPERATOR, 75, 73, 62}};
  for (size_t r = 0; r < 3; ++r) {
    // After the banner, items come in label and control pairs; for example, row 2 (Operator) is
    // items 5 and 6.
    const ResourceDialogItem& label = d.items[1 + 2 * r];
    const ResourceDialogItem& control = d.items[2 + 2 * r];
    EXPECT_STREQ(label.text, rows[r].label);
    EXPECT_EQ(std::vector<short>({label.x, label.y, label.cx}), std::vector<short>({1, rows[r].labelY, 36}));
    EXPECT_EQ(label.style, DWORD(SS_RIGHT));
    EXPECT_EQ(control.id, rows[r].control);
    EXPECT_EQ(std::vector<short>({control.x, control.y, control.cx, control.cy}),
              std::vector<short>({39, rows[r].controlY, 168, rows[r].controlHeight}));
  }
  // The banner is an 8-bit picture of 317 x 56 (the stand-in's bitmap handle is its resource entry).
  const auto* picture = reinterpret_cast<const ResourceBitmap*>(LoadBitmapA(hInstance, MAKEINTRESOURCEA(IDB_BANNER)));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, 317);
  EXPECT_EQ(picture->height, 56);
  EXPECT_EQ(picture->bitsPerPixel, 8);
  EXPECT_NE(picture->palette, nullptr);
  EXPECT_EQ(dlg->GetThing(), tex.get());
  // Deleting the dialog closes its roll-out, as the record's open flag shows.
  dlg->DeleteThis();
  EXPECT_FALSE(HostControl::Rollouts()[0].open);
}

TEST_F(CompTexTest, CloneAndSceneRoundTrip) {
  setSources(new FixedTexmap(AColor(0.25f, 0.0f, 0.0f, 1.0f), 0.0f, Point3()), nullptr);
  setOperator(5);
  RemapDir remap;
  // Cloning through an empty remap gives a separate copy whose source A is a new object, not a.
  CompTexPtr copy(static_cast<KeloCompTex*>(tex->Clone(remap)), [](KeloCompTex* t) { t->DeleteThis(); });
  EXPECT_EQ(copy->EvalColor(sc), AColor(0.0f, 0.0f, 0.0f, 0.0f)) << "a clone's cache starts empty";
  Interval valid = FOREVER;
  copy->Update(0, valid);
  EXPECT_EQ(copy->EvalColor(sc), AColor(0.0f, 0.0f, 0.0f, 0.0f)) << "min of (0.25, 0, 0, 1) and nothing";
  EXPECT_EQ(copy->GetParamBlock(0)->GetInt(pb_operator), 5);
  EXPECT_NE(copy->GetSubTexmap(0), nullptr);
  EXPECT_NE(copy->GetSubTexmap(0), a);

  // The class is registered so that LoadScene can create the saved texture; it is removed at the
  // end.
  ClassDirectory::Instance().Add(&keloCompTexClassDesc);
  const std::string path = ::testing::TempDir() + "kelo_comp_tex_scene.kscn";
  tex->SetName("mix");
  // Source A and the operator are changed before saving, so the reloaded values show the saved
  // texture's state, not the clone's.
  tex->SetSubTexmap(0, nullptr);
  setOperator(6);
  std::string error;
  ASSERT_EQ(SaveScene(path, {tex.get()}, &error), IO_OK) << error;
  std::vector<SceneObject> roots;
  ASSERT_EQ(LoadScene(path, roots, &error), IO_OK) << error;
  auto* loaded = static_cast<KeloCompTex*>(roots.at(0).get());
  EXPECT_EQ(loaded->GetName(), "mix");
  EXPECT_EQ(loaded->GetParamBlock(0)->GetInt(pb_operator), 6);
  // The loaded objects are released before the class leaves the directory.
  roots.clear();
  ClassDirectory::Instance().Remove(&keloCompTexClassDesc);
}

}  // namespace
