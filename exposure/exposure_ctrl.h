// The exposure control: a host tone operator that, when it is the active one, puts its colour mapper in the
// renderer's place and scales each frame by its white balance over its exposure.
#pragma once

#include <hostsdk.h>
#include <kelocore.h>
#include <kelorender/render_settings.h>

#include <mutex>

const Class_ID kExposureCtrlClassID(0x565a20b6, 0x10480513);
// The renderer's own physical camera, which exposes its images itself, and the renderer itself.
const Class_ID kPhysicalCameraClassID(0x405e3fee, 0x4f6513be);
const Class_ID kKeloRendererClassID(0x73bab286, 0x77f8fd0c);

// The exposure of a photographic camera (shutter as the denominator of the exposure time) at a frame rate, and
// of an exposure value; the order of operations is the one the stored results were made with.
float photographicExposure(float fNumber, float shutter, float iso, int frameRate);
float exposureFromEV(float ev);
// The normalised inverse of a white balance colour: the channels' inverses over their mean.
KUtils::Color whiteBalanceFactors(const Point3& whiteBalance);
// The colour a temperature writes into the white balance: its RGB over its largest channel.
Point3 temperatureWhiteBalance(float kelvin);

class ExposureCtrl : public ToneOperator, public KUtils::KRenderSettings, public KUtils::KeloColorMapper {
 public:
  enum Flags : DWORD {
    settingWhiteBalance = 0x1,  // the control itself is writing the white balance
    otherRenderer = 0x2,        // the host's current renderer is not ours
    inUse = 0x4,
  };

  ExposureCtrl();

  // Host object.
  void GetClassName(MSTR& name) override { name = "Kelo Exposure Control"; }
  MSTR GetName() override { return "Kelo Exposure Control"; }
  Class_ID ClassID() override { return kExposureCtrlClassID; }
  void* GetInterface(ULONG id) override;
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle target) override;
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i) override;
  int SubNumToRefNum(int subNum) override { return subNum == 0 ? 0 : -1; }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override;
  IParamBlock2* GetParamBlockByID(BlockID id) override;
  RefResult NotifyRefChanged(const Interval& changeInterval, RefTargetHandle target, PartID& partId,
                             RefMessage message, BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

  // The host's marks of a use of the control, kept in the flags as the mapper's are.
  int BeginUse() override;
  int EndUse() override;

  // Tone operator.
  void Update(TimeValue t, Interval& valid) override;
  IAutoEParamDlg* CreateParamDialog(IRendParams* ip) override;
  float ScaledToRGB(float energy) override { return energy; }
  void ScaledToRGB(float energy[3]) override;
  float GetPhysicalUnit(TimeValue, Interval* = nullptr) override { return 1500.0f; }
  void SetPhysicalUnit(float, TimeValue) override {}
  float ScalePhysical(float energy) override { return energy / exposure; }
  void ScalePhysical(float energy[3]) override;
  float ScaleRGB(float color) override { return color * exposure; }
  void ScaleRGB(float color[3]) override;

  // Render settings: installs the mapper before the render.
  void applySettings(KUtils::KeloRenderer* renderer) override;
  void releaseSettings(KUtils::KeloRenderer*) override {}

  // Colour mapper.
  int beginUse() override;
  int endUse() override;
  void frameBegin(KUtils::KeloRenderer* renderer) override;

  IParamBlock2* pblock = nullptr;
  DWORD flags = 0;
  // The results of the latest update, written under the settings lock.
  float exposure = 1500.0f;
  KUtils::Color whiteBalance{1.0f, 1.0f, 1.0f};  // the normalised inverse of the white-balance colour
  KUtils::Color frameMultipliers{1.0f / 1500.0f, 1.0f / 1500.0f, 1.0f / 1500.0f};

 private:
  void setControlEnables();
  IParamMap2* openRollout() { return pblock ? pblock->GetMap() : nullptr; }
  void writeWhiteBalance(const Point3& color, TimeValue t);

  // Held while an update writes its results and while a frame's start reads the multipliers: updates run on the
  // host's thread, frames start on the renderer's.
  std::mutex settingsLock_;
};

class ExposureCtrlClassDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return TRUE; }
  void* Create(BOOL) override { return new ExposureCtrl; }
  const char* ClassName() override { return "Kelo Exposure Control"; }
  SClass_ID SuperClassID() override { return TONE_OPERATOR_CLASS_ID; }
  Class_ID ClassID() override { return kExposureCtrlClassID; }
  const char* Category() override { return "Kelo"; }
  const char* InternalName() override { return "exposurectrl"; }
  HINSTANCE HInstance() override;
};

// Accepts only nodes of the renderer's physical camera.
class PhysicalCameraValidator : public PBValidator {
 public:
  BOOL Validate(PB2Value& value) override;
};

extern ExposureCtrlClassDesc exposureCtrlClassDesc;
extern PhysicalCameraValidator physicalCameraValidator;

// A parameter found by its scripting name: its block and id (-1 when the name's index lies outside the block's
// definitions); block null when no block of the object knows the name.
struct FoundParam {
  IParamBlock2* block = nullptr;
  ParamID id = -1;
};
FoundParam findParamByName(const char* name, Animatable* object);
