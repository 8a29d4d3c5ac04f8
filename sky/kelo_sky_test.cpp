/*
 * Tests for the physical sky: which scene sun it follows and in what search order, its own
 * settings under "specify sun node", the photometric scale taken from the exposure control, colour
 * along a view ray, when Validity keeps or replaces the model, conversion of older scenes on load,
 * the enabling of its roll-out controls, and cloning. The helpers build sun nodes under the host's
 * root, and each deletes its sun object in its destructor. Loaded skies pass through a chunk
 * writer and reader, and the post-load callbacks run after Load, where the conversion of older
 * versions happens.
 */
#include "sky/kelo_sky.h"

#include <gtest/gtest.h>

#include <hostsdk_control.h>
#include <kelorender/kelo_shade_context.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "host/chunk_file.h"
#include "sky/kelo_sun.h"
#include "sky/param_ids.h"

namespace {

// The expected photometric scale is pi divided by the exposure control's physical unit, or by 1500
// without a usable unit.
constexpr float pi = 3.14159265f;

// A sun of the scene: its node under the root, its z axis along toSun.
struct SceneSun {
  // The destructor deletes the sun with DeleteThis; the node is a member, so a SceneSun must
  // outlive every search that can reach it.
  KeloSun* sun = new KeloSun();
  INode node;
  SceneSun(const Point3& toSun, int enabled, INode& parent) {
    node.SetObjectRef(sun);
    const Point3 z = toSun.Normalize();
    // x is perpendicular to world y and to the sun direction, and y follows as z^x. For toSun
    // (1,0,1): z = (0.707,0,0.707) and x = (0.707,0,-0.707).
    const Point3 x = (Point3(0.0f, 1.0f, 0.0f) ^ z).Normalize();
    // The transform is set at time 0 only, the time the tests update at.
    node.SetNodeTM(0, Matrix3(x, z ^ x, z, Point3()));
    sun->GetParamBlock(0)->SetValue(sun_enabled, 0, enabled);
    parent.AttachChild(&node);
  }
  ~SceneSun() { sun->DeleteThis(); }
};

KUtils::Vector toVector(const Point3& p) { return KUtils::Vector(p.x, p.y, p.z); }

// A host shade context looking along `view`.
struct ViewContext : ShadeContext {
  Point3 view;
  Point3 V() override { return view; }
};

TEST(KeloSky, FollowsTheScenesSunInSearchOrder) {
  INode* root = GetCOREInterface()->GetRootNode();
  INode group;
  root->AttachChild(&group);
  // Children are searched from the last: b before a; c, under the group attached first, last of all.
  SceneSun c(Point3(0.0f, 1.0f, 1.0f), 1, group);
  SceneSun a(Point3(1.0f, 0.0f, 1.0f), 1, *root);
  SceneSun b(Point3(-1.0f, 0.0f, 1.0f), 0, *root);
  // b is attached to the root last, so the search meets it first, but it is off and is skipped.
  EXPECT_EQ(KUtils::findSceneSun(), &a.node) << "b is met first but is off";
  a.sun->GetParamBlock(0)->SetValue(sun_enabled, 0, 0);
  EXPECT_EQ(KUtils::findSceneSun(), &c.node) << "the first sun that is on, deeper";
  c.sun->GetParamBlock(0)->SetValue(sun_enabled, 0, 0);
  EXPECT_EQ(KUtils::findSceneSun(), &b.node) << "none on: the first met";

  KeloSky sky;
  // Turbidity 9 is set on b alone, so the model's turbidity shows that its settings came from b.
  b.sun->GetParamBlock(0)->SetValue(sun_turbidity, 0, 9.0f);
  Interval valid = FOREVER;
  sky.Update(0, valid);
  EXPECT_EQ(sky.sunNode(), &b.node);
  EXPECT_EQ(sky.model()->params.turbidity, 9.0f);
  // b's direction (-1,0,1) normalises to x = -sqrt(0.5), about -0.7071.
  EXPECT_NEAR(sky.model()->params.sunDirection.x, -std::sqrt(0.5f), 1e-6f);
  EXPECT_TRUE(valid.InInterval(0));
  EXPECT_FALSE(valid.InInterval(1)) << "the model holds for the instant only";
  root->AttachChild(&group);
}

TEST(KeloSky, UsesItsOwnSettingsWithSpecifySunNode) {
  INode chosen;
  // The node's z row (2,0,0) has length 2; the direction expected below is (1,0,0), so the scale
  // is normalised away.
  chosen.SetNodeTM(0, Matrix3(Point3(0.0f, 0.0f, -1.0f), Point3(0.0f, 1.0f, 0.0f), Point3(2.0f, 0.0f, 0.0f), Point3()));
  KeloSky sky;
  IParamBlock2* block = sky.GetParamBlock(0);
  block->SetValue(sky_manual_sun_node, 0, 1);
  block->SetValue(sky_sun_turbidity, 0, 4.0f);
  block->SetValue(sky_sky_model, 0, skyCieOvercast);
  Interval valid = FOREVER;
  sky.Update(0, valid);
  // With "specify sun node" on and no node chosen, the sun stands straight up.
  EXPECT_EQ(sky.model()->params.sunDirection, KUtils::Vector(0.0f, 0.0f, 1.0f)) << "no node chosen";
  block->SetValue(sky_sun_node, 0, &chosen);
  sky.Update(0, valid);
  EXPECT_EQ(sky.sunNode(), &chosen);
  EXPECT_EQ(sky.model()->params.sunDirection, KUtils::Vector(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(sky.model()->params.turbidity, 4.0f);
  EXPECT_EQ(sky.model()->params.skyModel, skyCieOvercast);
  EXPECT_NEAR(sky.model()->params.photometricScale, pi / 1500.0f, 1e-9f) << "no exposure control: unit 1500";
}

// An exposure control whose physical unit the test sets.
class UnitControl : public ToneOperator {
 public:
  explicit UnitControl(float unit) : unit_(unit) {}
  float GetPhysicalUnit(TimeValue, Interval*) override { return unit_; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }

 private:
  float unit_;
};

TEST(KeloSky, ScalesToTheExposureControlsPhysicalUnit) {
  auto* manager = static_cast<ExposureManager*>(GetCOREInterface(EXPOSURE_MANAGER_INTERFACE));
  // 100 is a usable unit; 0 and NaN are not above zero (NaN compares false), so both fall back to
  // 1500.
  for (float unit : {100.0f, 0.0f, NAN}) {
    SCOPED_TRACE(unit);
    UnitControl control(unit);
    manager->SetToneOperator(&control);
    KeloSky sky;
    sky.GetParamBlock(0)->SetValue(sky_manual_sun_node, 0, 1);
    Interval valid = FOREVER;
    sky.Update(0, valid);
    // For unit 100: pi / 100, about 0.0314.
    const float expected = unit > 0.0f ? pi / unit : pi / 1500.0f;
    EXPECT_NEAR(sky.settings().photometricScale, expected, 1e-9f);
    // The control is local to the loop body, so the manager must drop it before the next pass and
    // before later tests.
    manager->SetToneOperator(nullptr);
  }
}

TEST(KeloSky, EvaluatesTheModelTowardsTheViewDirection) {
  KeloSky sky;
  ViewContext host;
  host.view = Point3(0.3f, 0.4f, 0.5f);
  // Before the first Update the model pointer is null and EvalColor returns black instead of
  // reading it.
  EXPECT_EQ(sky.EvalColor(host).r, 0.0f) << "no model before the first update: black";
  sky.GetParamBlock(0)->SetValue(sky_manual_sun_node, 0, 1);
  Interval valid = FOREVER;
  sky.Update(0, valid);
  const KUtils::SunSkyData& model = *sky.model();

  const AColor up = sky.EvalColor(host);
  // The expected colour comes from the model directly, along the normalised view direction.
  const KUtils::Color expected = KUtils::evalSkyColor(&model, normalize(toVector(host.view)), 0.0f, false);
  EXPECT_FLOAT_EQ(up.g, expected.g);
  EXPECT_EQ(up.a, 1.0f);
  host.view = Point3(0.6f, 0.0f, -0.8f);
  const KUtils::Color horizon = KUtils::evalSkyColor(&model, normalize(KUtils::Vector(0.6f, 0.0f, 0.001f)), 0.0f, false);
  EXPECT_FLOAT_EQ(sky.EvalColor(host).b, horizon.b) << "below the horizon: just above it";

  // Into the sun (no sun node: straight up): the renderer's context weighs the disc, a host context never shows it.
  host.view = Point3(0.0f, 0.0f, 1.0f);
  const float sky0 = sky.EvalColor(host).g;
  KUtils::KeloContext rc;
  rc.rayDir = KUtils::Vector(0.0f, 0.0f, 1.0f);
  // A very large disc weight makes the disc's share far exceed the sky's own radiance, as the next
  // check needs.
  rc.sunDiscWeight = 1e18f;
  KUtils::KeloShadeContext own(rc, nullptr, 0);
  EXPECT_GT(sky.EvalColor(own).g, sky0 + 0.5f * model.sunRadiance.g);
  // With the after-diffuse flag the disc is left out and only the sky remains.
  rc.flags = KUtils::RC_AFTER_DIFFUSE;
  EXPECT_FLOAT_EQ(sky.EvalColor(own).g, sky0) << "no disc after a diffuse bounce";
}

TEST(KeloSky, ValidityKeepsTheModelWhileItHolds) {
  KeloSky sky;
  sky.GetParamBlock(0)->SetValue(sky_manual_sun_node, 0, 1);
  Interval valid = FOREVER;
  // An update at time 10 gives a model that holds for that instant only.
  sky.Update(10, valid);
  const KUtils::SunSkyData* first = sky.model();
  // Validity at a time inside the model's interval does not update, so the pointer stays the same.
  EXPECT_TRUE(sky.Validity(10).InInterval(10));
  EXPECT_EQ(sky.model(), first) << "render threads may be reading it";
  // Time 20 lies outside, so Validity updates and swaps in a new model; the old one is not read
  // after this.
  sky.Validity(20);
  EXPECT_NE(sky.model(), first) << "another time: a new model swapped in";
}

// The sky's chunks as a scene of the given version wrote them (none: no version chunk), loaded into a new sky.
IOResult loadSky(KeloSky& sky, int manual, const std::vector<int32_t>& version) {
  KeloSky saved;
  saved.GetParamBlock(0)->SetValue(sky_manual_sun_node, 0, manual);
  ChunkFileWriter writer;
  // The outer chunk wraps the sky's chunks as a scene file does; the reader opens it before Load.
  writer.BeginChunk(1);
  saveBaseData(saved, &writer);
  if (!version.empty()) {
    writer.BeginChunk(KeloSky::versionChunk);
    ULONG written = 0;
    // The version is written as int32 values, so {1} is four bytes and {2, 2} eight.
    writer.Write(version.data(), ULONG(version.size() * sizeof(int32_t)), &written);
    writer.EndChunk();
  }
  writer.EndChunk();
  ChunkFileReader reader(writer.Bytes());
  EXPECT_EQ(reader.OpenChunk(), IO_OK);
  sky.GetParamBlock(0)->SetValue(sky_manual_sun_node, 0, manual);  // the block is loaded by the host on its own
  const IOResult result = sky.Load(&reader);
  // The version conversion happens in the post-load callback, so the checks below need this run.
  reader.RunPostLoadCallbacks();
  return result;
}

TEST(KeloSky, ConvertsOlderScenesAfterLoading) {
  const struct {
    const char* what;
    std::vector<int32_t> version;
    int manual;
    int manualAfter;
    int legacyAfter;
  } cases[] = {
      {"no version chunk, following the scene's sun", {}, 0, 1, 1},
      {"no version chunk, with its own node", {}, 1, 0, 1},
      {"version 1", {1}, 0, 0, 1},
      {"version 2", {2}, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KeloSky sky;
    ASSERT_EQ(loadSky(sky, c.manual, c.version), IO_OK);
    // After conversion every loaded sky reports the current version.
    EXPECT_EQ(sky.version, 2);
    EXPECT_EQ(sky.GetParamBlock(0)->GetInt(sky_manual_sun_node), c.manualAfter);
    EXPECT_EQ(sky.GetParamBlock(0)->GetInt(sky_legacy_model), c.legacyAfter);
  }
  KeloSky damaged;
  EXPECT_EQ(loadSky(damaged, 0, {2, 2}), IO_ERROR) << "a version chunk of eight bytes";
}

TEST(KeloSky, SpecifySunNodeSwitchesTheControlsOfTheSkysOwnSettings) {
  KeloSky sky;
  IParamBlock2* block = sky.GetParamBlock(0);
  // Clearing the records makes index 0 of Rollouts this dialog's roll-out.
  HostControl::ClearRecords();
  IMtlParams editor;
  ParamDlg* dialog = sky.CreateParamDlg(nullptr, &editor);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(HostControl::Rollouts().size(), 1u);
  auto enabled = [] { return HostControl::Rollouts()[0].enabled; };
  using Enabled = std::map<ParamID, bool>;
  // The model and the illuminance start enabled; the parameters without controls (6, 8, 9) are never switched.
  const Enabled atFirst{{sky_sun_node, false},          {sky_sun_turbidity, false},       {sky_sun_ozone, false},
                        {sky_sun_intensity_multiplier, false}, {sky_sun_size_multiplier, false}, {sky_sun_invisible, false}};
  EXPECT_EQ(enabled(), atFirst);
  // Setting 1 and then 0 flips every control listed, now including the model and the illuminance,
  // each time.
  for (int manual : {1, 0}) {
    block->SetValue(sky_manual_sun_node, 0, manual);
    Enabled all = atFirst;
    // The model and illuminance entries are added so that their switching is checked too.
    all[sky_sky_model] = all[sky_indirect_horiz_illum] = false;
    for (auto& [id, on] : all)
      on = manual == 1;
    EXPECT_EQ(enabled(), all) << manual;
  }
  dialog->DeleteThis();
  // A sky saved with its own settings opens with their controls enabled.
  block->SetValue(sky_manual_sun_node, 0, 1);
  HostControl::ClearRecords();
  dialog = sky.CreateParamDlg(nullptr, &editor);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(HostControl::Rollouts().size(), 1u);
  Enabled own = atFirst;
  // The dialog opened with "specify sun node" on starts with all of these controls enabled.
  own[sky_sky_model] = own[sky_indirect_horiz_illum] = true;
  for (auto& entry : own)
    entry.second = true;
  EXPECT_EQ(enabled(), own);
  dialog->DeleteThis();
  HostControl::ClearRecords();
}

TEST(KeloSky, CloneKeepsTheVersion) {
  KeloSky sky;
  sky.version = 1;
  sky.GetParamBlock(0)->SetValue(sky_sun_ozone, 0, 0.7f);
  RemapDir remap;
  // Clone returns a RefTargetHandle; the cast reaches the copy's version.
  auto* copy = static_cast<KeloSky*>(sky.Clone(remap));
  EXPECT_EQ(copy->version, 1);
  EXPECT_EQ(copy->GetParamBlock(0)->GetFloat(sky_sun_ozone), 0.7f);
  // The copy has no model of its own until its first Update.
  EXPECT_EQ(copy->model(), nullptr);
  copy->DeleteThis();
}

}  // namespace
