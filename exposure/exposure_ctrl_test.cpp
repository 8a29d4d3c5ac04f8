#include "exposure/exposure_ctrl.h"

#include <gtest/gtest.h>

#include <hostsdk_control.h>
#include <win/resource_table.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "exposure/exposure_params.h"
#include "exposure/test_animated_ev.h"
#include "lights/color_temperature.h"
#include "platform/kelorender/test_physical_camera.h"
#include "plugin/module.h"

namespace {

using KUtils::Color;

// A control as the host makes it; deleted as the host deletes objects.
struct Control {
  ExposureCtrl* ctrl = static_cast<ExposureCtrl*>(exposureCtrlClassDesc.Create(FALSE));
  ~Control() { ctrl->DeleteThis(); }
  ExposureCtrl* operator->() const { return ctrl; }
  void update() {
    Interval valid = FOREVER;
    ctrl->Update(0, valid);
  }
};

struct FrameRate {
  explicit FrameRate(int fps) { HostControl::SetFrameRate(fps); }
  ~FrameRate() { HostControl::SetFrameRate(30); }
};

void expectColor(const Point3& got, const Point3& want, float tolerance = 0.0f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST(ExposureCtrl, DefaultsExposeLikeAPhotographicCameraAtEitherFrameRate) {
  Control c;
  EXPECT_EQ(c->exposure, 1500.0f);
  EXPECT_EQ(c->whiteBalance, Color(1.0f));
  EXPECT_EQ(c->frameMultipliers, Color(1.0f / 1500.0f));
  EXPECT_EQ(c->flags, 0u);
  c.update();
  EXPECT_FLOAT_EQ(c->exposure, 32.169907f);
  {
    FrameRate pal(25);
    c.update();
    EXPECT_FLOAT_EQ(c->exposure, 32.169910f);
  }
  // Up to rounding the frame rate cancels: 120 pi f^2 S / (1500 ISO).
  EXPECT_NEAR(c->exposure, 120.0 * M_PI * 64.0 * 200.0 / (1500.0 * 100.0), 1e-4);
}

TEST(ExposureCtrl, WhiteBalanceFactorsAndFrameMultipliersAtTheDefaults) {
  Control c;
  c.update();
  // The normalised inverse of D65, worked out in double precision.
  const double w[3] = {0.775567532, 0.922032416, 1.0};
  const double mean = (1.0 / w[0] + 1.0 / w[1] + 1.0 / w[2]) / 3.0;
  for (int i = 0; i < 3; ++i) {
    const double factor = 1.0 / w[i] / mean;
    EXPECT_NEAR(c->whiteBalance[i], factor, 1e-6) << i;
    EXPECT_NEAR(c->frameMultipliers[i], factor / c->exposure, 1e-8) << i;
  }
  EXPECT_FLOAT_EQ(c->whiteBalance.r, 1.1464746f);
  EXPECT_FLOAT_EQ(c->whiteBalance.g, 0.96435696f);
  EXPECT_FLOAT_EQ(c->whiteBalance.b, 0.88916844f);
  EXPECT_FLOAT_EQ(c->frameMultipliers.r, 0.035638109f);
  EXPECT_FLOAT_EQ(c->frameMultipliers.g, 0.029976990f);
  EXPECT_FLOAT_EQ(c->frameMultipliers.b, 0.027639758f);
}

TEST(ExposureCtrl, ModesSetTheExposure) {
  struct Case {
    int mode;
    float ev;
    float exposure;
  };
  for (const Case& k : {Case{kModeFromEV, 0.0f, 10.65f}, Case{kModeFromEV, 1.0f, 21.3f},
                        Case{kModeFromEV, -6.0f, 10.65f / 64.0f}, Case{3, 0.0f, 1500.0f}, Case{0, 5.0f, 1500.0f}}) {
    Control c;
    c->pblock->SetValue(pb_mode, 0, k.mode);
    c->pblock->SetValue(pb_ev, 0, k.ev);
    c.update();
    EXPECT_FLOAT_EQ(c->exposure, k.exposure) << k.mode << " " << k.ev;
  }
  // Neutral white balance: every multiplier is 1 / exposure.
  Control c;
  c->pblock->SetValue(pb_wb_preset, 0, 1);
  EXPECT_EQ(c->frameMultipliers, Color(1.0f / c->exposure));
}

// Zero settings (from a script, a scene file or a camera) are raised to their least values: the exposure and the
// multipliers stay finite and positive.
TEST(ExposureCtrl, ZeroSettingsGiveAFiniteExposure) {
  Control c;
  for (ParamID id : {pb_shutter, pb_f_number, pb_iso}) {
    EXPECT_GT(c->pblock->GetDesc()->GetParamDef(id)->rangeLow.f, 0.0f) << id;
    c->pblock->SetValue(id, 0, 0.0f);
  }
  c->pblock->SetValue(pb_white_balance, 0, Point3(0.0f, 0.5f, 1.0f));
  for (const Color& m : {c->frameMultipliers, c->whiteBalance})
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(std::isfinite(m[i]) && m[i] > 0.0f) << i;
  EXPECT_TRUE(std::isfinite(c->exposure) && c->exposure > 0.0f);
  EXPECT_EQ(photographicExposure(kMinFNumber, kMinShutter, kMinISO, 30), c->exposure);
}

TEST(ExposureCtrl, PresetsWriteTheirColourAndEditsSwitchToCustom) {
  Control c;
  IParamBlock2* pb = c->pblock;
  // D50 writes its colour and stays selected; editing the colour then switches to Custom.
  pb->SetValue(pb_wb_preset, 0, 6);
  expectColor(pb->GetPoint3(pb_white_balance), Point3(1.0f, 0.969816089f, 0.835011065f));
  EXPECT_EQ(pb->GetInt(pb_wb_preset), 6);
  pb->SetValue(pb_white_balance, 0, Point3(0.9f, 0.9f, 0.9f));
  EXPECT_EQ(pb->GetInt(pb_wb_preset), kPresetCustom);
  // Custom keeps the current colour; a preset out of range writes none.
  pb->SetValue(pb_wb_preset, 0, kPresetCustom);
  expectColor(pb->GetPoint3(pb_white_balance), Point3(0.9f, 0.9f, 0.9f));
  pb->SetValue(pb_wb_preset, 0, 9);
  expectColor(pb->GetPoint3(pb_white_balance), Point3(0.9f, 0.9f, 0.9f));
  // Temperature at 6500 K writes its colour; a new temperature rewrites it and keeps the preset.
  pb->SetValue(pb_wb_preset, 0, kPresetTemperature);
  expectColor(pb->GetPoint3(pb_white_balance), Point3(0.776f, 0.922f, 1.0f), 1e-3f);
  const Point3 at6500 = pb->GetPoint3(pb_white_balance);
  pb->SetValue(pb_temperature, 0, 3000.0f);
  EXPECT_EQ(pb->GetInt(pb_wb_preset), kPresetTemperature);
  expectColor(pb->GetPoint3(pb_white_balance), temperatureWhiteBalance(3000.0f));
  EXPECT_EQ(pb->GetPoint3(pb_white_balance).x, 1.0f);  // the largest channel is 1
  // The temperature path and the D65 row give different colours, so a test can tell which wrote it.
  EXPECT_GT(std::fabs(at6500.x - kWhiteBalancePresets[4].x), 1e-4f);
  // With D55, a temperature set by script writes its colour and keeps D55; a colour edit then goes Custom.
  pb->SetValue(pb_wb_preset, 0, 5);
  pb->SetValue(pb_temperature, 0, 8000.0f);
  EXPECT_EQ(pb->GetInt(pb_wb_preset), 5);
  expectColor(pb->GetPoint3(pb_white_balance), temperatureWhiteBalance(8000.0f));
  pb->SetValue(pb_white_balance, 0, Point3(1.0f, 1.0f, 1.0f));
  EXPECT_EQ(pb->GetInt(pb_wb_preset), kPresetCustom);
  // Every change brought the control up to date.
  EXPECT_EQ(c->whiteBalance, Color(1.0f));
}

TEST(ExposureCtrl, TemperaturesBelowTheMinimumGiveAFiniteColour) {
  Control c;
  EXPECT_EQ(c->pblock->GetDesc()->GetParamDef(pb_temperature)->rangeLow.f, 1000.0f);
  for (float kelvin : {0.0f, 100.0f, -5.0f}) {
    const Point3 w = temperatureWhiteBalance(kelvin);
    EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z)) << kelvin;
    EXPECT_GT(w.z, 0.0f);
  }
}

TEST(ExposureCtrl, ConvertsByItsExposure) {
  Control c;
  c.update();
  EXPECT_EQ(c->GetPhysicalUnit(0), 1500.0f);
  c->SetPhysicalUnit(10.0f, 0);
  EXPECT_EQ(c->GetPhysicalUnit(0), 1500.0f);
  EXPECT_FLOAT_EQ(c->ScalePhysical(3.14159265f), 3.14159265f / c->exposure);
  EXPECT_FLOAT_EQ(c->ScaleRGB(2.0f), 2.0f * c->exposure);
  EXPECT_EQ(c->ScaledToRGB(0.25f), 0.25f);
  float rgb[3] = {1.0f, 1.0f, 1.0f};
  c->ScaledToRGB(rgb);
  EXPECT_EQ(Color(rgb[0], rgb[1], rgb[2]), c->whiteBalance);
  c->ScalePhysical(rgb);
  EXPECT_FLOAT_EQ(rgb[0], c->frameMultipliers.r);
  c->ScaleRGB(rgb);
  EXPECT_FLOAT_EQ(rgb[0], c->whiteBalance.r);
  EXPECT_STREQ(c->GetName(), "Kelo Exposure Control");
  EXPECT_EQ(c->GetInterface(ULONG(0x1032005)), static_cast<KUtils::KRenderSettings*>(c.ctrl));
  EXPECT_EQ(c->GetInterface(ULONG(0x1032006)), nullptr);
}

// The camera node of "From Kelo camera" supplies the settings it has; the others are the control's.
TEST(ExposureCtrl, ReadsThePhysicalCamerasSettings) {
  Control c;
  auto* camera = new TestPhysicalCamera;
  camera->pblock->SetValue(TestPhysicalCamera::f_number, 0, 4.0f);
  camera->pblock->SetValue(TestPhysicalCamera::white_balance, 0, ::Color(1.0f, 0.5f, 0.25f));
  INode node;
  node.SetObjectRef(camera);
  PB2Value offered;
  offered.node = &node;
  EXPECT_TRUE(physicalCameraValidator.Validate(offered));
  INode empty;
  offered.node = &empty;
  EXPECT_FALSE(physicalCameraValidator.Validate(offered));

  c->pblock->SetValue(pb_mode, 0, int(kModeFromCamera));
  EXPECT_FLOAT_EQ(c->exposure, 32.169907f) << "without a node: the control's own settings";
  c->pblock->SetValue(pb_camnode, 0, &node);
  c.update();
  EXPECT_FLOAT_EQ(c->exposure, photographicExposure(4.0f, 200.0f, 100.0f, 30));
  EXPECT_EQ(c->whiteBalance, whiteBalanceFactors(Point3(1.0f, 0.5f, 0.25f)));

  const FoundParam iso = findParamByName("ISO", camera);
  EXPECT_EQ(iso.block, camera->pblock);
  EXPECT_EQ(iso.id, TestPhysicalCamera::iso);
  EXPECT_EQ(findParamByName("aperture", camera).block, nullptr);
  EXPECT_EQ(findParamByName("wb_preset", c.ctrl).id, pb_wb_preset);
  camera->DeleteThis();
}

TEST(ExposureCtrl, RolloutShowsTheDialogAndEnablesByModeAndPreset) {
  DllMain(ModuleOfAddress(&exposureCtrlClassDesc), DLL_PROCESS_ATTACH, nullptr);
  HostControl::ClearRecords();
  Control c;
  IRendParams ip;
  IAutoEParamDlg* dialog = c->CreateParamDialog(&ip);
  ASSERT_NE(dialog, nullptr);
  auto rollout = [] { return HostControl::Rollouts().back(); };
  EXPECT_EQ(rollout().title, "Kelo Exposure Control");
  EXPECT_EQ(rollout().dialogResource, 101);
  const std::map<ParamID, bool> photographic = {
      {pb_shutter, true}, {pb_f_number, true},    {pb_iso, true},          {pb_camnode, false},
      {pb_ev, false},     {pb_temperature, false}, {pb_white_balance, true}};
  EXPECT_EQ(rollout().enabled, photographic);
  c->pblock->SetValue(pb_mode, 0, int(kModeFromEV));
  c->pblock->SetValue(pb_wb_preset, 0, int(kPresetTemperature));
  const std::map<ParamID, bool> ev = {
      {pb_shutter, false}, {pb_f_number, false},  {pb_iso, false},          {pb_camnode, false},
      {pb_ev, true},       {pb_temperature, true}, {pb_white_balance, false}};
  EXPECT_EQ(rollout().enabled, ev);
  EXPECT_FALSE(rollout().invalidated.empty());
  dialog->DeleteThis();
  EXPECT_FALSE(rollout().open);

  // The dialog's rows, top to bottom, and the texts of the lists.
  const ResourceDialog* d = rollout().dialog;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d, FindDialogResource(hInstance, 101));
  EXPECT_TRUE(rollout().unboundControls.empty());
  EXPECT_EQ(d->header.cdit, d->items.size());
  EXPECT_EQ(d->header.cx, 212);
  EXPECT_EQ(d->header.cy, 140);
  EXPECT_STREQ(d->font, "MS Shell Dlg");
  EXPECT_EQ(d->pointSize, 8);
  std::vector<std::string> labels;
  for (const ResourceDialogItem& item : d->items)
    if (item.id == -1)
      labels.push_back(item.text);
  EXPECT_EQ(labels, (std::vector<std::string>{"Mode", "Camera node", "Exposure value (EV)", "Shutter speed",
                                              "f-number", "ISO", "White balance preset", "White balance",
                                              "Temperature"}));
  const ParamDef* mode = c->pblock->GetDesc()->GetParamDef(pb_mode);
  EXPECT_EQ(mode->ui.itemValues, (std::vector<int>{105, 106, 107}));
  std::vector<std::string> presets;
  for (int id : c->pblock->GetDesc()->GetParamDef(pb_wb_preset)->ui.itemStrings) {
    char text[64];
    LoadStringA(hInstance, UINT(id), text, sizeof text);
    presets.push_back(text);
  }
  EXPECT_EQ(presets, (std::vector<std::string>{"Custom", "Neutral", "Daylight", "D75", "D65", "D55", "D50",
                                               "Temperature"}));
}

// The control writes one of its lines only when active and the renderer has a log, and installs its mapper only
// when the render camera is not the renderer's physical camera.
TEST(ExposureCtrl, InstallsItselfWithItsLogLine) {
  const char* replacing = "KeloExposureCtrl: replacing default color mapper";
  const char* ignored =
      "KeloExposureCtrl: rendering from a Kelo physical camera; environment exposure control will be ignored.";
  Control c;
  KUtils::KeloCore core;
  KUtils::KeloRenderer renderer(core, 1);
  KUtils::KeloColorMapper* own = renderer.getColorMapper();

  c->SetActive(FALSE);
  c->applySettings(&renderer);
  EXPECT_EQ(renderer.getColorMapper(), own);
  EXPECT_TRUE(core.getLog()->lines().empty() && core.getLog()->warnings().empty());

  c->SetActive(TRUE);
  auto* camera = new TestPhysicalCamera;
  INode node;
  node.SetObjectRef(camera);
  renderer.setCameraNode(&node);
  c->applySettings(&renderer);
  EXPECT_EQ(renderer.getColorMapper(), own);
  EXPECT_EQ(core.getLog()->warnings(), std::vector<std::string>{ignored});

  renderer.setCameraNode(nullptr);
  c->applySettings(&renderer);
  EXPECT_EQ(renderer.getColorMapper(), static_cast<KUtils::KeloColorMapper*>(c.ctrl));
  EXPECT_EQ(core.getLog()->lines(), std::vector<std::string>{replacing});

  // Without a log the mapper is still installed, silently.
  core.getLog()->clear();
  renderer.setColorMapper(nullptr);
  core.setLogAvailable(false);
  c->applySettings(&renderer);
  EXPECT_EQ(renderer.getColorMapper(), static_cast<KUtils::KeloColorMapper*>(c.ctrl));
  renderer.setCameraNode(&node);
  c->applySettings(&renderer);
  core.setLogAvailable(true);
  EXPECT_TRUE(core.getLog()->lines().empty() && core.getLog()->warnings().empty());
  renderer.setColorMapper(nullptr);
  camera->DeleteThis();
}

// Every frame is scaled by the multipliers of the latest update: with an animated EV, two frames of one render
// expose differently.
TEST(ExposureCtrl, EachFrameTakesTheMultipliersOfTheLatestUpdate) {
  Control c;
  animateEV(*c.ctrl, 0.0f, 2.0f);
  const TimeValue later = TIME_TICKSPERSEC;
  KUtils::KeloCore core;
  KUtils::KeloRenderer renderer(core, 1);
  Interval valid = FOREVER;
  c->Update(0, valid);
  c->applySettings(&renderer);
  for (const auto& [t, ev] : {std::pair<TimeValue, float>(0, 0.0f), std::pair<TimeValue, float>(later, 2.0f)}) {
    c->Update(t, valid);
    renderer.colorMultipliers() = KUtils::ColorMultipliers();
    c->frameBegin(&renderer);
    const Color expected = c->whiteBalance / exposureFromEV(ev);
    for (int k = 0; k < 3; ++k)
      EXPECT_FLOAT_EQ(c->getExposure()[k], expected[k]) << "EV " << ev << ", channel " << k;
  }
}

// A setting that is not a finite number (from a script, a scene file or a camera) takes its parameter's default.
// The block keeps the ranged settings finite; the white balance and a camera's settings have no range of ours.
TEST(ExposureCtrl, SettingsThatAreNotFiniteTakeTheirDefaults) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  Control defaults;
  defaults.update();
  Control ev;
  ev->pblock->SetValue(pb_mode, 0, int(kModeFromEV));
  ev->pblock->SetValue(pb_ev, 0, nan);
  EXPECT_EQ(ev->exposure, exposureFromEV(0.0f));
  for (ParamID id : {pb_shutter, pb_f_number, pb_iso}) {
    Control c;
    c->pblock->SetValue(id, 0, nan);
    EXPECT_EQ(c->exposure, defaults->exposure) << id;
  }
  for (float bad : {nan, inf, -inf}) {
    for (int channel = 0; channel < 3; ++channel) {
      Control c;
      Point3 w = kWhiteBalancePresets[kPresetD65];
      w[channel] = bad;
      c->pblock->SetValue(pb_white_balance, 0, w);
      EXPECT_EQ(c->whiteBalance, defaults->whiteBalance) << bad << ", channel " << channel;
      EXPECT_EQ(c->frameMultipliers, defaults->frameMultipliers) << bad << ", channel " << channel;
    }
    Control all;
    all->pblock->SetValue(pb_white_balance, 0, Point3(bad, bad, bad));
    EXPECT_EQ(all->frameMultipliers, defaults->frameMultipliers) << bad;
    // A camera's setting as well.
    Control c;
    auto* camera = new TestPhysicalCamera;
    camera->pblock->SetValue(TestPhysicalCamera::f_number, 0, bad);
    INode node;
    node.SetObjectRef(camera);
    c->pblock->SetValue(pb_mode, 0, int(kModeFromCamera));
    c->pblock->SetValue(pb_camnode, 0, &node);
    EXPECT_EQ(c->exposure, defaults->exposure) << bad;
    camera->DeleteThis();
  }
}

TEST(ExposureCtrl, MapperOperationsMarkItsUseAndCloneKeepsTheSettings) {
  Control c;
  EXPECT_EQ(c->beginUse(), 1);
  EXPECT_TRUE(c->flags & ExposureCtrl::inUse);
  EXPECT_EQ(c->endUse(), 1);
  EXPECT_FALSE(c->flags & ExposureCtrl::inUse);
  // The host's marks of a use do the same.
  EXPECT_EQ(c->BeginUse(), 1);
  EXPECT_TRUE(c->flags & ExposureCtrl::inUse);
  EXPECT_EQ(c->EndUse(), 1);
  EXPECT_FALSE(c->flags & ExposureCtrl::inUse);
  // No renderer of ours is current.
  c.update();
  EXPECT_TRUE(c->flags & ExposureCtrl::otherRenderer);

  c->pblock->SetValue(pb_ev, 0, 3.0f);
  RemapDir remap;
  auto* copy = static_cast<ExposureCtrl*>(c->Clone(remap));
  EXPECT_EQ(copy->pblock->GetFloat(pb_ev), 3.0f);
  EXPECT_NE(copy->pblock, c->pblock);
  copy->DeleteThis();
}

}  // namespace
