// The exposure control.
#include "exposure/exposure_ctrl.h"

#include <algorithm>
#include <cmath>

#include "exposure/exposure_params.h"
#include "lights/color_temperature.h"
#include "plugin/module.h"

namespace {

constexpr float kPi = 3.14159265f;
// The interface ID that GetInterface answers with this control's render-settings face.
constexpr ULONG kRenderSettingsId = KUtils::KRenderSettings::interfaceId;

// A value read from a block, a scene file or a camera: one that is not a finite number takes the parameter's
// default (an infinite one would make the multipliers zero, infinite or NaN as surely as a NaN does).
float orDefault(float value, float fallback) { return std::isfinite(value) ? value : fallback; }
// The same, raised to its least safe value.
float settled(float value, float fallback, float least) { return std::max(orDefault(value, fallback), least); }

// False for a null node, a node without an object or an object without a base; only the base
// object's class is compared, so modifiers on top don't hide the camera.
bool isPhysicalCamera(INode* node) {
  Object* object = node ? node->GetObjectRef() : nullptr;
  Object* base = object ? object->FindBaseObject() : nullptr;
  return base && base->ClassID() == kPhysicalCameraClassID;
}

// Leaves `value` as it was when the camera has no parameter of that name; the validity interval is
// read and dropped.
void readCameraValue(Animatable* camera, const char* name, TimeValue t, float& value) {
  const FoundParam found = findParamByName(name, camera);
  Interval valid = FOREVER;
  if (found.block)
    found.block->GetValue(found.id, t, value, valid);
}

}  // namespace

// With a nonzero frame rate the rate cancels, giving 1 / shutter; the result is the reciprocal of
// the meter, so it grows as fNumber^2 * shutter / iso. Example: fNumber 1, shutter 1, ISO 1: meter
// = 0.008333334 / pi * 1500 = about 3.979, exposure about 0.2513.
float photographicExposure(float fNumber, float shutter, float iso, int frameRate) {
  const float frames = float(frameRate);
  float meter = (0.008333334f / (fNumber * fNumber)) / kPi;
  meter = meter * 1500.0f * iso * ((frames / shutter) / frames);
  return 1.0f / meter;
}

// Each EV step doubles the exposure: EV 0 gives 10.65, EV 1 gives 21.3.
float exposureFromEV(float ev) { return std::pow(2.0f, ev) * 10.65f; }

// Reciprocals of the white point, normalised to a mean of 1. Example w = (1, 0.5, 1): inverses (1,
// 2, 1), mean 4/3, factors (0.75, 1.5, 0.75). Update raises each channel to a minimum first, so
// none is zero.
KUtils::Color whiteBalanceFactors(const Point3& w) {
  const KUtils::Color inverse(1.0f / w.x, 1.0f / w.y, 1.0f / w.z);
  const float mean = (inverse.r + inverse.g + inverse.b) / 3.0f;
  return KUtils::Color(inverse.r / mean, inverse.g / mean, inverse.b / mean);
}

// Scales the colour so its largest channel is exactly 1.
Point3 temperatureWhiteBalance(float kelvin) {
  const KUtils::Color c = KUtils::temperatureToRGB(kelvin);
  const float largest = c.maxComponent();
  // The conversion keeps its channels positive; a guard all the same, so no division ever yields NaN.
  if (!(largest > 0.0f))
    return Point3(1.0f, 1.0f, 1.0f);
  return Point3(c.r / largest, c.g / largest, c.b / largest);
}

ExposureCtrl::ExposureCtrl() { exposureCtrlClassDesc.MakeAutoParamBlocks(this); }

HINSTANCE ExposureCtrlClassDesc::HInstance() { return hInstance; }

BOOL PhysicalCameraValidator::Validate(PB2Value& value) { return isPhysicalCamera(value.node) ? TRUE : FALSE; }

// Returns this object cast to the render-settings interface, so the pointer is adjusted to that
// base; every other ID goes to the tone operator.
void* ExposureCtrl::GetInterface(ULONG id) {
  if (id == kRenderSettingsId)
    return static_cast<KUtils::KRenderSettings*>(this);
  return ToneOperator::GetInterface(id);
}

// The parameter block is the single reference, in slot 0; other slots give null.
RefTargetHandle ExposureCtrl::GetReference(int i) { return i == 0 ? pblock : nullptr; }

void ExposureCtrl::SetReference(int i, RefTargetHandle target) {
  if (i == 0)
    pblock = static_cast<IParamBlock2*>(target);
}

Animatable* ExposureCtrl::SubAnim(int i) { return i == 0 ? pblock : nullptr; }
MSTR ExposureCtrl::SubAnimName(int i) { return i == 0 ? MSTR("Parameters") : MSTR(); }
IParamBlock2* ExposureCtrl::GetParamBlock(int i) { return i == 0 ? pblock : nullptr; }
IParamBlock2* ExposureCtrl::GetParamBlockByID(BlockID id) {
  return pblock && pblock->ID() == id ? pblock : nullptr;
}

// The copy gets a remapped clone of the block and the same active state.
ReferenceTarget* ExposureCtrl::Clone(RemapDir& remap) {
  auto* copy = new ExposureCtrl;
  copy->ReplaceReference(0, remap.CloneRef(pblock));
  copy->SetActive(Active(0));
  BaseClone(this, copy, remap);
  return copy;
}

// Reads every parameter at time t from defaults, the camera values overriding the block's in
// camera mode. A mode other than the three known ones keeps an exposure of 1500. The validity
// interval is collected and dropped.
void ExposureCtrl::Update(TimeValue t, Interval&) {
  if (!pblock)
    return;
  Interval valid = FOREVER;
  float fNumber = kDefaultFNumber, iso = kDefaultISO, shutter = kDefaultShutter;
  Point3 w = kWhiteBalancePresets[kPresetD65];
  pblock->GetValue(pb_f_number, t, fNumber, valid);
  pblock->GetValue(pb_iso, t, iso, valid);
  pblock->GetValue(pb_shutter, t, shutter, valid);
  pblock->GetValue(pb_white_balance, t, w, valid);
  float newExposure = 1500.0f;
  int mode = kModePhotographic;
  pblock->GetValue(pb_mode, t, mode, valid);
  // Without a node or a base object the block's own f-number, shutter, ISO and white balance stay
  // in force.
  if (mode == kModeFromCamera) {
    INode* node = nullptr;
    pblock->GetValue(pb_camnode, t, node, valid);
    Object* object = node ? node->GetObjectRef() : nullptr;
    if (Object* camera = object ? object->FindBaseObject() : nullptr) {
      readCameraValue(camera, "f_number", t, fNumber);
      readCameraValue(camera, "shutter_speed", t, shutter);
      readCameraValue(camera, "ISO", t, iso);
      const FoundParam found = findParamByName("whiteBalance", camera);
      if (found.block)
        found.block->GetValue(found.id, t, w, valid);
    }
  }
  // Non-finite inputs become their defaults and each is raised to its least allowed value before
  // metering, so no division by zero or negative exposure reaches the multipliers.
  if (mode == kModeFromCamera || mode == kModePhotographic) {
    newExposure = photographicExposure(settled(fNumber, kDefaultFNumber, kMinFNumber),
                                       settled(shutter, kDefaultShutter, kMinShutter),
                                       settled(iso, kDefaultISO, kMinISO), GetFrameRate());
  } else if (mode == kModeFromEV) {
    float ev = kDefaultEV;
    pblock->GetValue(pb_ev, t, ev, valid);
    newExposure = exposureFromEV(orDefault(ev, kDefaultEV));
  }
  const Point3& d65 = kWhiteBalancePresets[kPresetD65];
  // Each channel separately: a non-finite one takes the D65 channel, then all are raised to the
  // minimum.
  w = Point3(settled(w.x, d65.x, kMinWhiteBalance), settled(w.y, d65.y, kMinWhiteBalance),
             settled(w.z, d65.z, kMinWhiteBalance));
  const KUtils::Color factors = whiteBalanceFactors(w);
  {
    // A render thread takes the multipliers at each frame's start.
    std::lock_guard<std::mutex> guard(settingsLock_);
    exposure = newExposure;
    whiteBalance = factors;
    // White-balance factors divided by the exposure: exposure 2 with factors (0.75, 1.5, 0.75)
    // gives (0.375, 0.75, 0.375).
    frameMultipliers = KUtils::Color(factors.r / newExposure, factors.g / newExposure, factors.b / newExposure);
  }
  // Marks the control when the current renderer is missing or is not the Kelo renderer, and clears
  // the mark otherwise.
  Renderer* renderer = GetCOREInterface()->GetCurrentRenderer();
  if (!renderer || renderer->ClassID() != kKeloRendererClassID)
    flags |= otherRenderer;
  else
    flags &= ~DWORD(otherRenderer);
}

// The flag, held while the value is written, tells the change handler this write must not switch
// the preset to custom.
void ExposureCtrl::writeWhiteBalance(const Point3& color, TimeValue t) {
  flags |= settingWhiteBalance;
  pblock->SetValue(pb_white_balance, t, color);
  flags &= ~DWORD(settingWhiteBalance);
}

// Only change messages from the parameter block are handled; after the case below, the open
// rollout is redrawn and Update runs at the current time.
RefResult ExposureCtrl::NotifyRefChanged(const Interval&, RefTargetHandle target, PartID&, RefMessage message,
                                         BOOL) {
  if (message != REFMSG_CHANGE || target == nullptr || target != pblock)
    return REF_SUCCEED;
  const TimeValue now = GetCOREInterface()->GetTime();
  switch (pblock->LastNotifyParamID()) {
    case pb_mode:
      if (openRollout())
        setControlEnables();
      break;
    case pb_wb_preset: {
      const int preset = pblock->GetInt(pb_wb_preset, 0);
      flags |= settingWhiteBalance;
      // Temperature computes the colour; indices strictly between custom and temperature pick a
      // table entry; custom leaves the colour as it is.
      if (preset == kPresetTemperature)
        pblock->SetValue(pb_white_balance, now, temperatureWhiteBalance(pblock->GetFloat(pb_temperature, now)));
      else if (preset > kPresetCustom && preset < kPresetTemperature)
        pblock->SetValue(pb_white_balance, now, kWhiteBalancePresets[preset]);
      flags &= ~DWORD(settingWhiteBalance);
      if (openRollout())
        setControlEnables();
      break;
    }
    // A white balance edited directly, not by a preset or the temperature, turns the preset to
    // custom.
    case pb_white_balance:
      if (!(flags & settingWhiteBalance))
        pblock->SetValue(pb_wb_preset, now, int(kPresetCustom));
      break;
    case pb_temperature:
      // Rewrites the white balance whatever the preset, through the flagged write so the preset
      // stays.
      writeWhiteBalance(temperatureWhiteBalance(pblock->GetFloat(pb_temperature, now)), now);
      break;
    default:
      break;
  }
  if (IParamMap2* map = openRollout())
    map->Invalidate();
  Interval none(TIME_NegInfinity, TIME_NegInfinity);
  Update(now, none);
  return REF_SUCCEED;
}

// Does nothing without an open rollout; each mode enables only its own inputs, and the temperature
// and the white-balance colour exclude each other.
void ExposureCtrl::setControlEnables() {
  IParamMap2* map = openRollout();
  if (!map)
    return;
  const int mode = pblock->GetInt(pb_mode, 0);
  const int preset = pblock->GetInt(pb_wb_preset, 0);
  map->Enable(pb_shutter, mode == kModePhotographic);
  map->Enable(pb_f_number, mode == kModePhotographic);
  map->Enable(pb_iso, mode == kModePhotographic);
  map->Enable(pb_camnode, mode == kModeFromCamera);
  map->Enable(pb_ev, mode == kModeFromEV);
  map->Enable(pb_temperature, preset == kPresetTemperature);
  map->Enable(pb_white_balance, preset != kPresetTemperature);
}

IAutoEParamDlg* ExposureCtrl::CreateParamDialog(IRendParams* ip) {
  IAutoEParamDlg* dialog = exposureCtrlClassDesc.CreateParamDialog(ip, this);
  if (openRollout())
    setControlEnables();
  return dialog;
}

// Multiplies by the white-balance factors; ScalePhysical divides by the exposure and ScaleRGB
// multiplies, so the two undo each other.
void ExposureCtrl::ScaledToRGB(float energy[3]) {
  energy[0] *= whiteBalance.r;
  energy[1] *= whiteBalance.g;
  energy[2] *= whiteBalance.b;
}

void ExposureCtrl::ScalePhysical(float energy[3]) {
  for (int i = 0; i < 3; ++i)
    energy[i] /= exposure;
}

void ExposureCtrl::ScaleRGB(float color[3]) {
  for (int i = 0; i < 3; ++i)
    color[i] *= exposure;
}

// An inactive control, or a render from a Kelo physical camera, leaves the renderer's colour
// mapper unchanged.
void ExposureCtrl::applySettings(KUtils::KeloRenderer* renderer) {
  if (!renderer || !Active(0))
    return;
  KUtils::KeloLog* log = renderer->getLog();
  if (isPhysicalCamera(renderer->getCameraNode())) {
    if (log)
      log->warningString(
          "KeloExposureCtrl: rendering from a Kelo physical camera; environment exposure control will be ignored.");
    return;
  }
  if (log)
    log->printString("KeloExposureCtrl: replacing default color mapper");
  renderer->setColorMapper(this);
}

int ExposureCtrl::BeginUse() { return beginUse(); }
int ExposureCtrl::EndUse() { return endUse(); }

// Sets and clears the in-use flag; both always report success.
int ExposureCtrl::beginUse() {
  flags |= inUse;
  return 1;
}

int ExposureCtrl::endUse() {
  flags &= ~DWORD(inUse);
  return 1;
}

void ExposureCtrl::frameBegin(KUtils::KeloRenderer* renderer) {
  KUtils::InterfaceSource* source = renderer ? renderer->getInterfaceSource() : nullptr;
  auto* multipliers = source ? static_cast<KUtils::ColorMultipliers*>(
                                   source->getInterface(KUtils::ColorMultipliers::interfaceId))
                             : nullptr;
  if (multipliers) {
    // The multipliers of the latest update: an animated exposure or white balance changes frame by frame.
    KUtils::Color latest;
    {
      // Copies under the lock so the update thread can't change the multipliers half-read, and the
      // lock is not held while scaling.
      std::lock_guard<std::mutex> guard(settingsLock_);
      latest = frameMultipliers;
    }
    multipliers->r *= latest.r;
    multipliers->g *= latest.g;
    multipliers->b *= latest.b;
  }
  KUtils::KeloColorMapper::frameBegin(renderer);
}

// Searches the blocks in order and returns the first parameter whose internal name equals `name`;
// a null object or name, or no match, gives an empty result with a null block, which callers test.
FoundParam findParamByName(const char* name, Animatable* object) {
  FoundParam found;
  if (!object || !name)
    return found;
  for (int b = 0; b < object->NumParamBlocks(); ++b) {
    IParamBlock2* block = object->GetParamBlock(b);
    ParamBlockDesc2* desc = block ? block->GetDesc() : nullptr;
    if (!desc)
      continue;
    for (int i = 0; i < desc->Count(); ++i)
      if (desc->GetParamDefByIndex(i).internalName == name) {
        found.block = block;
        found.id = desc->IndextoID(i);
        return found;
      }
  }
  return found;
}
