#include "lights/ies/kelo_ies.h"

#include <gtest/gtest.h>

#include <hostsdk_control.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/animate.h"
#include "host/chunk_file.h"
#include "host/core_interface.h"
#include "host/macro_recorder.h"
#include "host/node.h"
#include "lights/ies/ies_params.h"
#include "lights/ies/param_ids.h"
#include "lights/ies/test_profiles.h"

namespace {

using iesTest::uniformProfile;
using iesTest::writeFile;

struct Light {
  KeloIES* ies = new KeloIES();
  ~Light() {
    ies->DeleteThis();
    HostControl::SetExternalFileFolders({});
  }
  float power() const { return ies->pblock->GetFloat(pb_power, 0); }
  void choose(const std::string& path) { ies->pblock->SetValue(pb_ies_file, 0, path.c_str()); }
};

TEST(KeloIES, ANewFileNameSetsThePowerToTheFilesLumens) {
  Light light;
  light.choose(writeFile("a", "lamp.ies", uniformProfile(1000.0f)));
  EXPECT_FLOAT_EQ(light.power(), 1000.0f);
  EXPECT_EQ(light.ies->lastFileName, "lamp.ies");
  EXPECT_EQ(lastIESPath, HostTestPath("a") + "/lamp.ies");

  light.ies->pblock->SetValue(pb_power, 0, 50.0f);
  light.choose(writeFile("b", "lamp.ies", uniformProfile(2000.0f)));
  EXPECT_FLOAT_EQ(light.power(), 50.0f) << "the same name from another folder";
  EXPECT_FLOAT_EQ(getTotalLumens(*light.ies->profile()), 2000.0f) << "but the other file is read";

  light.choose(writeFile("b", "absolute.ies", uniformProfile(-1.0f)));
  EXPECT_FLOAT_EQ(light.power(), 50.0f) << "absolute photometry states no lumens";
  EXPECT_TRUE(light.ies->profile()->hasTable());

  light.choose(writeFile("b", "broken.ies", "IESNA:LM-63-2002\nTILT=NONE\n1 500 1 -2"));
  EXPECT_FLOAT_EQ(light.power(), 50.0f);
  EXPECT_EQ(light.ies->profileLoaded, 1) << "not read again until the file changes";
  EXPECT_FALSE(light.ies->profile()->hasTable()) << "a bad file lights uniformly";
}

// A file whose table breaks after a whole header lights uniformly but keeps the header's luminous shape: the box,
// the figure and the soft shadows show the luminaire's opening.
TEST(KeloIES, AFileThatFailsAfterItsHeaderKeepsItsShape) {
  Light light;
  light.choose(writeFile("g", "cut.ies", "TILT=NONE\n1 1000 1 2 1 1 2 0.5 0.25 0\n1 1 0\n0 180\n0\n100 oops\n"));
  const auto profile = light.ies->profile();
  EXPECT_FALSE(profile->hasTable());
  int shape = -1;
  const KUtils::Vector size = getLuminousShape(*profile, shape);
  EXPECT_EQ(shape, 1) << "a rectangle";
  EXPECT_FLOAT_EQ(size.x, 0.5f);
  EXPECT_FLOAT_EQ(size.y, 0.25f);
  Box3 box;
  light.ies->GetLocalBoundBox(0, nullptr, nullptr, box);
  EXPECT_FLOAT_EQ(box.pmax.x, 0.25f);
  EXPECT_FLOAT_EQ(box.pmax.y, 0.125f);
}

TEST(KeloIES, AnUnresolvedFileIsTriedAgainAndKeepsTheProfileMeanwhile) {
  Light light;
  light.choose(writeFile("c", "first.ies", uniformProfile(1000.0f)));
  const auto first = light.ies->profile();
  light.choose("/nowhere/found.ies");
  EXPECT_EQ(light.ies->profileLoaded, 0);
  EXPECT_EQ(light.ies->profile(), first);
  EXPECT_FLOAT_EQ(first->totalLumens, 1000.0f) << "a render holding the record sees it unchanged";

  writeFile("d", "found.ies", uniformProfile(3000.0f));
  HostControl::SetExternalFileFolders({HostTestPath("d")});
  light.ies->loadProfileFromParam(true);
  EXPECT_EQ(light.ies->profileLoaded, 1);
  EXPECT_FLOAT_EQ(light.power(), 3000.0f);
}

TEST(KeloIES, AfterLoadingTheProfileIsReadWithoutTouchingThePower) {
  Light light;
  light.choose("/nowhere/later.ies");
  light.ies->pblock->SetValue(pb_power, 0, 5.0f);
  light.ies->lastFileName.clear();
  writeFile("e", "later.ies", uniformProfile(1000.0f));
  HostControl::SetExternalFileFolders({HostTestPath("e")});
  ChunkFileWriter writer;
  writer.BeginChunk(1);
  writer.EndChunk();
  ChunkFileReader reader(writer.Bytes());
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  EXPECT_EQ(light.ies->Load(&reader), IO_OK);
  reader.RunPostLoadCallbacks();
  EXPECT_EQ(light.ies->profileLoaded, 1);
  EXPECT_FLOAT_EQ(light.ies->profile()->totalLumens, 1000.0f);
  EXPECT_FLOAT_EQ(light.power(), 5.0f);
  EXPECT_EQ(light.ies->lastFileName, "later.ies");
}

TEST(KeloIES, TheFileButtonShowsTheNameWithoutFolderAndExtension) {
  const struct {
    const char* path;
    const char* caption;
  } cases[] = {{nullptr, "None"},           {"", "None"},       {"/lamps/street.lamp.ies", "street"},
               {"C:\\lamps\\wall.ies", "wall"}, {"a/b\\mixed.IES", "mixed"}, {"plain", "plain"}};
  for (const auto& c : cases) EXPECT_EQ(fileButtonCaption(c.path), c.caption) << (c.path ? c.path : "null");
}

TEST(KeloIES, TemperatureModeWritesAColourWhoseLargestChannelIsOne) {
  for (float kelvin : {6500.0f, 2000.0f, 12000.0f, -50.0f}) {
    SCOPED_TRACE(kelvin);
    Light light;
    light.ies->pblock->SetValue(pb_color_temperature, 0, kelvin);
    EXPECT_EQ(light.ies->pblock->GetColor(pb_color, 0), Color(1.0f, 1.0f, 1.0f)) << "colour mode: untouched";
    light.ies->pblock->SetValue(pb_color_mode, 0, int(kColorModeTemperature));
    const Color c = light.ies->pblock->GetColor(pb_color, 0);
    EXPECT_FLOAT_EQ(std::max(c.r, std::max(c.g, c.b)), 1.0f);
    EXPECT_TRUE(c.r >= 0.0f && c.g >= 0.0f && c.b >= 0.0f);
  }
}

TEST(KeloIES, ViewportStateSpreadsThePowerOverTheSphere) {
  Light light;
  LightState state;
  Interval valid = FOREVER;
  light.ies->pblock->SetValue(pb_color, 0, Color(2.0f, 1.0f, 0.0f));
  light.ies->EvalLightState(0, valid, &state);
  EXPECT_TRUE(state.on);
  EXPECT_EQ(state.type, OMNI_LGT);
  EXPECT_NEAR(state.intens, 1700.0f / (4.0f * 3.14159265f * 1500.0f), 1e-7f);
  EXPECT_EQ(state.color, Color(2.0f, 1.0f, 0.0f)) << "normalised to a mean of 1";
  EXPECT_EQ(state.attenEnd, 1e20f);

  const Color tint(0.1f, 0.2f, 0.4f);
  light.ies->pblock->SetValue(pb_color, 0, tint);
  light.ies->EvalLightState(0, valid, &state);
  const float mean = (tint.r + tint.g + tint.b) / 3.0f;
  EXPECT_EQ(state.color, Color(tint.r / mean, tint.g / mean, tint.b / mean)) << "divided by the mean";

  // Without power the light is still of its colour, at no intensity.
  light.ies->pblock->SetValue(pb_power, 0, 0.0f);
  light.ies->EvalLightState(0, valid, &state);
  EXPECT_EQ(state.intens, 0.0f);
  EXPECT_EQ(state.color, Color(tint.r / mean, tint.g / mean, tint.b / mean)) << "power 0";
  light.ies->pblock->SetValue(pb_power, 0, 1700.0f);

  // A colour without a positive mean has none to normalise by, and one whose mean is tiny gives a quotient beyond the
  // floats: both are black, not NaN, infinite or turned to white.
  for (const Color& meanless : {Color(0.0f, 0.0f, 0.0f), Color(-1.0f, -1.0f, -1.0f), Color(1.0f, -1.0f, 1e-40f)}) {
    light.ies->pblock->SetValue(pb_color, 0, meanless);
    light.ies->EvalLightState(0, valid, &state);
    EXPECT_EQ(state.color, Color(0.0f, 0.0f, 0.0f)) << meanless.r << " " << meanless.g << " " << meanless.b;
  }
  // A grey whose channels sum beyond the floats is white, and a colour whose mean underflows, or lies below the
  // normal floats, keeps its hue.
  for (const auto& [colour, overMean] : {std::pair<Color, Color>{Color(3e38f, 3e38f, 3e38f), Color(1.0f, 1.0f, 1.0f)},
                                         {Color(1e-45f, 0.0f, 0.0f), Color(3.0f, 0.0f, 0.0f)},
                                         {Color(1.4e-45f, 1.4e-45f, 0.0f), Color(1.5f, 1.5f, 0.0f)},
                                         {Color(1e-40f, 0.0f, 0.0f), Color(3.0f, 0.0f, 0.0f)}}) {
    light.ies->pblock->SetValue(pb_color, 0, colour);
    light.ies->EvalLightState(0, valid, &state);
    EXPECT_EQ(state.color, overMean) << colour.r << " " << colour.g << " " << colour.b;
  }
  light.ies->pblock->SetValue(pb_color, 0, Color(1.0f, 1.0f, 1.0f));
  light.ies->SetUseLight(FALSE);
  light.ies->EvalLightState(0, valid, &state);
  EXPECT_FALSE(state.on);
  EXPECT_EQ(state.intens, 0.0f);

  // A scene unit of 0 metres has no intensity to show: none, not infinite.
  light.ies->SetUseLight(TRUE);
  HostControl::SetMasterScale(0.0);
  light.ies->EvalLightState(0, valid, &state);
  HostControl::SetMasterScale(1.0);
  EXPECT_EQ(state.intens, 0.0f);
  EXPECT_EQ(state.color, Color(1.0f, 1.0f, 1.0f));

  // The extra flags gain 0x20 only when they are exactly 0x100.
  for (const auto& [asked, answered] : {std::pair<DWORD, DWORD>{0x100, 0x120}, {0x0, 0x0}, {0x101, 0x101}}) {
    state.extra = asked;
    light.ies->EvalLightState(0, valid, &state);
    EXPECT_EQ(state.extra, answered) << asked;
  }
}

// The viewports' intensity is the power over 4 pi^2, times pi, over the square of the scale and over the physical
// scale, in that order to the last bit: at these scales the renderer's order, (1 / m^2) k pi / s, differs.
TEST(KeloIES, ViewportIntensityDividesThePowerInItsOwnOrder) {
  constexpr float pi = 3.14159265f;
  Light light;
  LightState state;
  Interval valid = FOREVER;
  int ordersDiffer = 0;
  for (const float m : {0.9144f, 1000.0f, 0.001f, 0.0254f})
    for (const float power : {1700.0f, 123.4f, 5.0f}) {
      SCOPED_TRACE(testing::Message() << m << " m per unit, power " << power);
      HostControl::SetMasterScale(m);
      light.ies->pblock->SetValue(pb_power, 0, power);
      light.ies->EvalLightState(0, valid, &state);
      EXPECT_EQ(state.intens, power / 39.47842f * pi / (m * m) / 1500.0f);
      ordersDiffer += state.intens != 1.0f / (m * m) * (power / 39.47842f) * pi / 1500.0f;
    }
  HostControl::SetMasterScale(1.0);
  EXPECT_GT(ordersDiffer, 0);
}

// A node of the light, looking down from (0, 0, 10); the target the scene makes for it goes at the end.
struct SceneLight : Light {
  SceneLight() {
    node->SetName("lamp");
    node->SetObjectRef(ies);
    Matrix3 tm;
    tm.SetTrans(Point3(0.0f, 0.0f, 10.0f));
    node->SetNodeTM(0, tm);
  }
  ~SceneLight() { target(false); }
  void target(bool on) { ies->pblock->SetValue(pb_targeted, 0, on ? TRUE : FALSE); }
  std::unique_ptr<INode> node = std::make_unique<INode>();
};

TEST(KeloIES, TargetedMakesAndRemovesTheTargetAtTheTargetDistance) {
  HostControl::ClearRecords();
  SceneLight light;
  light.target(false);  // no target yet: nothing to remove
  EXPECT_EQ(light.node->GetTarget(), nullptr);
  light.ies->SetTDist(0, 4.0f);
  light.target(true);
  INode* target = light.node->GetTarget();
  ASSERT_NE(target, nullptr);
  EXPECT_STREQ(target->GetName(), "lamp.Target");
  EXPECT_TRUE(target->IsTarget());
  EXPECT_EQ((target->GetNodeTM(0).GetTrans() - Point3(0.0f, 0.0f, 6.0f)).Length(), 0.0f) << "4 along -z";
  EXPECT_FALSE(HostControl::Redraws().empty());

  // The look-at aims the light at the target wherever it goes.
  Matrix3 aside;
  aside.SetTrans(Point3(3.0f, 0.0f, 6.0f));
  target->SetNodeTM(0, aside);
  const Point3 aim = light.node->GetNodeTM(0).VectorTransform(Point3(0.0f, 0.0f, -1.0f));
  EXPECT_NEAR(aim.x, 0.6f, 1e-5f);
  EXPECT_NEAR(aim.z, -0.8f, 1e-5f);

  // Switched off (while animating): the target goes, the light keeps its aim, the distance becomes the target
  // distance without a key.
  HostControl::SetAnimating(true);
  const ULONG handle = target->GetHandle();
  light.target(false);
  EXPECT_TRUE(Animating()) << "the animate mode comes back";
  HostControl::SetAnimating(false);
  EXPECT_EQ(GetINodeByHandle(handle), nullptr);
  EXPECT_EQ(light.node->GetTarget(), nullptr);
  EXPECT_NEAR(light.ies->pblock->GetFloat(pb_target_distance, 0), 5.0f, 1e-5f);
  EXPECT_FALSE(light.ies->pblock->GetControllerByID(pb_target_distance)) << "no animation";
  const Point3 kept = light.node->GetNodeTM(0).VectorTransform(Point3(0.0f, 0.0f, -1.0f));
  EXPECT_NEAR((kept - aim).Length(), 0.0f, 1e-5f);

  // On again: a new target 5 along the light's -z.
  light.target(true);
  ASSERT_NE(light.node->GetTarget(), nullptr);
  const Point3 again = light.node->GetTarget()->GetNodeTM(0).GetTrans();
  EXPECT_NEAR((again - (Point3(0.0f, 0.0f, 10.0f) + aim * 5.0f)).Length(), 0.0f, 1e-4f);
}

// Undoing the switch makes or removes the target by itself: the target's creation is not part of the undo step.
TEST(KeloIES, TheTargetIsMadeOutsideTheUndoHold) {
  SceneLight light;
  light.target(false);
  theHold.Begin();
  light.target(true);
  EXPECT_TRUE(theHold.Holding()) << "resumed";
  theHold.Cancel();
  EXPECT_NE(light.node->GetTarget(), nullptr) << "cancelling the hold leaves the target";
}

// The target distance is set as the target moves, not by the user: the macro recorder, which writes other
// parameter sets as script, leaves it out, and is as enabled or disabled afterwards as it was before.
TEST(KeloIES, TheTargetDistanceIsSetOutsideTheMacroRecorder) {
  Light light;
  const auto recorded = [] { return macroRecorder->RecordedParameterSets(); };
  ASSERT_TRUE(macroRecorder->Enabled());
  light.ies->SetMapBias(0, 0.25f);
  ASSERT_FALSE(recorded().empty());
  EXPECT_EQ(recorded().back(), "shadow_bias") << "a set the recorder writes";
  for (const bool enabledBefore : {true, false}) {
    if (!enabledBefore)
      macroRecorder->Disable();
    const size_t before = recorded().size();
    light.ies->SetTDist(0, 7.0f);
    EXPECT_FLOAT_EQ(light.ies->pblock->GetFloat(pb_target_distance, 0), 7.0f);
    EXPECT_EQ(recorded().size(), before) << "nothing recorded";
    EXPECT_EQ(macroRecorder->Enabled(), enabledBefore ? TRUE : FALSE);
  }
  macroRecorder->Enable();
}

// The figure in a front view (world z up the screen, 20 pixels a unit): a point shape's three ellipses, the arrow
// with its marker and the line to the target; picking finds the light and its target line, nothing aside.
TEST(KeloIES, TheFigureShowsAndPicksTheShapeTheArrowAndTheTargetLine) {
  SceneLight light;
  light.ies->SetTDist(0, 4.0f);
  light.target(true);
  ViewExp vpt;
  GraphicsWindow* gw = vpt.getGW();
  gw->setView(Matrix3(Point3(1, 0, 0), Point3(0, 0, -1), Point3(0, 1, 0), Point3(0, 0, 0)), 20.0f, 640, 480);
  light.node->SetSelected(1);
  EXPECT_EQ(light.ies->Display(0, light.node.get(), &vpt, 0), 1);
  int polylines = 0, markers = 0;
  for (const GWDrawCall& call : gw->drawCalls()) {
    polylines += call.kind == GWDrawCall::Polyline;
    markers += call.kind == GWDrawCall::Marker;
    if (call.kind == GWDrawCall::Marker) {
      EXPECT_EQ(call.lineColor, GetUIColor(0)) << "selected";
    }
  }
  EXPECT_EQ(polylines, 3 + 3 + 1);
  EXPECT_EQ(markers, 1);

  auto picks = [&](const Point3& world) {
    IPoint2 p = gw->worldToScreen(world);
    return light.ies->HitTest(0, light.node.get(), POINT_RGN, 0, 0, &p, &vpt);
  };
  EXPECT_EQ(picks(Point3(0.0f, 0.0f, 10.0f)), 1) << "the light";
  EXPECT_EQ(picks(Point3(0.0f, 0.0f, 8.0f)), 1) << "its target line";
  EXPECT_EQ(picks(Point3(3.0f, 0.0f, 8.0f)), 0) << "aside";
  Box3 box;
  light.ies->GetLocalBoundBox(0, light.node.get(), &vpt, box);
  EXPECT_FLOAT_EQ(box.pmin.z, -4.0f) << "down to the target";
}

// Asset tracking sees the profile file: as an accessor that reads and sets `ies_file` when the enumerator takes
// accessors, else as the file's path found through the external-file folders.
TEST(KeloIES, AssetTrackingNamesTheProfileFile) {
  struct Enumerator : IEnumAuxAssetsCallback {
    void RecordAsset(const MSTR& path) override { paths.push_back(path.str()); }
    void DeclareAsset(IAssetAccessor& accessor) override {
      paths.push_back(accessor.GetPath().str());
      types.push_back(accessor.GetAssetType());
      accessor.SetPath(MSTR("moved.ies"));
    }
    std::vector<std::string> paths;
    std::vector<int> types;
  };
  Light light;
  Enumerator none;
  light.ies->EnumAuxFiles(none, FILE_ENUM_ACCESSOR_INTERFACE);
  light.ies->EnumAuxFiles(none, 0);
  EXPECT_TRUE(none.paths.empty()) << "no file, no asset";

  const std::string path = writeFile("assets", "lamp.ies", uniformProfile(10.0f));
  light.choose("lamp.ies");
  HostControl::SetExternalFileFolders({HostTestPath("assets")});
  Enumerator paths;
  light.ies->EnumAuxFiles(paths, 0);
  EXPECT_EQ(paths.paths, std::vector<std::string>{path});

  Enumerator accessors;
  light.ies->EnumAuxFiles(accessors, FILE_ENUM_ACCESSOR_INTERFACE);
  EXPECT_EQ(accessors.paths, std::vector<std::string>{"lamp.ies"});
  EXPECT_EQ(accessors.types, std::vector<int>{kPhotometricAsset});
  EXPECT_STREQ(light.ies->pblock->GetStr(pb_ies_file, 0), "moved.ies");
}

TEST(KeloIES, TheRolloutShowsTheFileAndEnablesTheControlsOfItsSwitches) {
  HostControl::ClearRecords();
  Light light;
  light.ies->BeginEditParams(nullptr, 0, nullptr);
  std::vector<HostControl::Rollout> rollouts = HostControl::Rollouts();
  ASSERT_EQ(rollouts.size(), 1u);
  const HostControl::Rollout rollout = rollouts[0];  // a copy: the list is read again below
  EXPECT_TRUE(rollout.open);
  EXPECT_EQ(rollout.title, "KeloIES Parameters");
  EXPECT_EQ(rollout.category, 4000);
  EXPECT_EQ(rollout.templateHeader.cx, 108);
  EXPECT_EQ(rollout.templateHeader.cdit, 19) << "every parameter but target_distance, and the exclude button";
  const int button = iesParams.GetParamDef(pb_ies_file)->ui.controlIds[0];
  EXPECT_EQ(HostControl::DialogItemText(rollout.window, button), "None");
  EXPECT_TRUE(rollout.enabled.at(pb_color));
  EXPECT_FALSE(rollout.enabled.at(pb_color_temperature));
  EXPECT_TRUE(rollout.enabled.at(pb_shape_subdivs));
  EXPECT_EQ(iesParams.GetParamDef(pb_shadow_bias)->ui.editType, EDITTYPE_UNIVERSE) << "the bias in scene units";

  light.ies->pblock->SetValue(pb_use_light_shape, 0, FALSE);
  EXPECT_FALSE(HostControl::Rollouts()[0].enabled.at(pb_shape_subdivs));
  light.ies->pblock->SetValue(pb_use_light_shape, 0, TRUE);
  EXPECT_TRUE(HostControl::Rollouts()[0].enabled.at(pb_shape_subdivs));

  // The file dialog of every IES light opens at the file chosen last.
  const std::string street = writeFile("f", "street.lamp.ies", uniformProfile(10.0f));
  light.choose(street);
  EXPECT_EQ(HostControl::DialogItemText(rollout.window, button), "street");
  EXPECT_EQ(iesParams.GetParamDef(pb_ies_file)->ui.initFile, street);
  light.ies->pblock->SetValue(pb_color_mode, 0, int(kColorModeTemperature));
  rollouts = HostControl::Rollouts();
  EXPECT_FALSE(rollouts[0].enabled.at(pb_color));
  EXPECT_TRUE(rollouts[0].enabled.at(pb_color_temperature));

  // The "Exclude..." button opens the host's include/exclude dialog on the light's list, shadows included.
  auto* proc = const_cast<ParamMap2UserDlgProc*>(rollout.dialogProc);
  auto* map = const_cast<IParamMap2*>(rollout.map);
  EXPECT_EQ(proc->DlgProc(0, map, rollout.window, WM_COMMAND, WPARAM(iesExcludeButtonId - 1), 0), FALSE);
  EXPECT_EQ(proc->DlgProc(0, map, rollout.window, WM_COMMAND, WPARAM(iesExcludeButtonId), 0), TRUE);
  const std::vector<HostControl::ExclusionDialogCall> dialogs = HostControl::ExclusionDialogCalls();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].list, light.ies->GetExclList());
  EXPECT_EQ(dialogs[0].doShadows, TRUE);
  light.ies->EndEditParams(nullptr, 0, nullptr);
  EXPECT_FALSE(HostControl::Rollouts()[0].open);
}

TEST(KeloIES, CloneCopiesTheBlockAndTheFlag) {
  Light light;
  light.ies->pblock->SetValue(pb_cutoff, 0, 0.25f);
  light.ies->upToDate = 7;
  RemapDir remap;
  auto* copy = static_cast<KeloIES*>(light.ies->Clone(remap));
  EXPECT_NE(copy->pblock, light.ies->pblock);
  EXPECT_FLOAT_EQ(copy->pblock->GetFloat(pb_cutoff, 0), 0.25f);
  EXPECT_EQ(copy->upToDate, 7);
  copy->DeleteThis();
}

}  // namespace
