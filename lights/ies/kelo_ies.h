// The IES light: a photometric light whose distribution of intensity comes from an IES profile file, optionally
// sampled over the profile's luminous opening for soft shadows.
#pragma once

#include <hostsdk.h>

#include "host/asset_enum.h"

#include <memory>
#include <string>

#include "lightbase/kelo_light.h"
#include "lights/ies_profile.h"

const Class_ID kKeloIESClassID(0x2eaf2f07, 0x7ec44f31);

class KeloIES : public KUtils::KeloLight {
 public:
  KeloIES();
  ~KeloIES() override;
  KeloIES(const KeloIES&) = delete;
  KeloIES& operator=(const KeloIES&) = delete;

  // Host object.
  void GetClassName(MSTR& name) override { name = "KeloIES"; }
  Class_ID ClassID() override { return kKeloIESClassID; }
  void InitNodeName(MSTR& name) override { name = "KeloIES"; }
  MSTR SubAnimName(int i) override { return i == 0 ? MSTR("KeloIES Parameters") : MSTR(); }
  ReferenceTarget* Clone(RemapDir& remap) override;
  void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) override;
  void EndEditParams(IObjParam*, ULONG, Animatable*) override { closeRollout(); }

  // Host light.
  RefResult EvalLightState(TimeValue t, Interval& valid, LightState* ls) override;
  ObjLightDesc* CreateLightDesc(INode* node, BOOL forceShadowBuffer = FALSE) override;
  GenLight* NewLight(int) override { return new KeloIES(); }
  int Type() override { return OMNI_LGT; }
  BOOL IsSpot() override { return FALSE; }
  BOOL IsDir() override { return FALSE; }
  void SetUseLight(int on) override;
  BOOL GetUseLight() override;
  float GetTDist(TimeValue t, Interval& valid) override;
  void SetTDist(TimeValue t, float distance) override;
  float GetMapBias(TimeValue t, Interval& valid) override;
  void SetMapBias(TimeValue t, float bias) override;
  void SetRayBias(float bias) override { SetMapBias(0, bias); }
  float GetRayBias() override;
  void SetAffectDiffuse(BOOL on) override;
  BOOL GetAffectDiffuse() override;
  void SetAffectSpecular(BOOL on) override;
  BOOL GetAffectSpecular() override;
  int GetShadowType() override { return 0xffff; }
  int GetShadow() override { return 0; }
  int GetOvershoot() override { return 0; }
  void SetOvershoot(int) override {}
  int GetUseGlobal() override { return 0; }
  int GetAbsMapBias() override { return 0; }

  // For the host's own creation calls: one click places the light.
  CreateMouseCallBack* GetCreateMouseCallBack() override;
  // The viewport figure's box: the luminous shape, the arrow and the line to the target.
  void GetLocalBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box) override;
  // Asset tracking: the profile file, as an accessor when the enumerator takes them.
  void EnumAuxFiles(AssetEnumCallback& nameEnum, DWORD flags) override;

  // Reads `ies_file` once it resolves: nothing while the profile of the current file is loaded or there is no
  // file; an unresolved path is tried again next time. With setPower, a successful read of a file that states
  // its lumens sets `power` to them.
  void loadProfileFromParam(bool setPower);
  // The profile read last: an immutable record that a render keeps while the light reads another file.
  std::shared_ptr<const IESProfile> profile() const { return profile_; }

  int profileLoaded = 0;
  std::string lastFileName;  // the file-name part of `ies_file` when it was last loaded

 protected:
  RefResult notifyLight(const Interval&, RefTargetHandle target, PartID&, RefMessage message) override;
  PostLoadCallback* postLoadCallback() override { return &afterLoad_; }
  // The luminous shape's outline, an arrow along -z and the line to the target.
  bool drawFigure(TimeValue t, INode* node, ViewExp* vpt, bool hitTest) override;
  void initRollout(IParamMap2* map) override;

 private:
  struct AfterLoad : PostLoadCallback {
    explicit AfterLoad(KeloIES& light) : light(light) {}
    void proc(ILoad*) override;
    KeloIES& light;
  } afterLoad_{*this};

  void fileChanged();
  void colorChanged(TimeValue t);
  // `targeted` switched: every node that shows the light gets a target at the target distance along its -z, which
  // a look-at controller aims it at, or loses it (the distance to it becomes the target distance).
  void targetedChanged(TimeValue t);
  void createTarget(INode* node, TimeValue t);
  void removeTarget(INode* node, TimeValue t);

  std::shared_ptr<const IESProfile> profile_ = std::make_shared<IESProfile>();
};

class KeloIESClassDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return TRUE; }
  void* Create(BOOL) override;
  const char* ClassName() override { return "KeloIES"; }
  SClass_ID SuperClassID() override { return LIGHT_CLASS_ID; }
  Class_ID ClassID() override { return kKeloIESClassID; }
  const char* Category() override { return "Kelo"; }
  const char* InternalName() override { return "KeloIES"; }
  HINSTANCE HInstance() override;
  // IES lights are created with their own creation mode.
  int BeginCreate(Interface* ip) override;
  int EndCreate(Interface* ip) override;
};

extern KeloIESClassDesc iesClassDesc;

// The profile file of a light as asset tracking sees it: the value of `ies_file`, set at time 0.
class FileAssetAccessor : public IAssetAccessor {
 public:
  explicit FileAssetAccessor(KeloIES& light) : light_(light) {}
  MSTR GetPath() const override;
  bool SetPath(const MSTR& path) override;
  int GetAssetType() const override { return kPhotometricAsset; }

 private:
  KeloIES& light_;
};

// The file-name part of a path: what follows the last "/" or "\".
std::string fileNamePart(const std::string& path);
// The caption of the file button: the file name without folder and extension, "None" without a file.
std::string fileButtonCaption(const char* path);
// Shows the file button's caption, enables `shape_subdivs` by `use_light_shape` and the colour or the temperature by
// `color_mode` on an open roll-out.
void showFileCaption(IParamMap2* map);
void enableShapeControls(IParamMap2* map);
void enableColorControls(IParamMap2* map);
// Where the profile file dialog opens, shared by all IES lights: the last file chosen.
extern std::string lastIESPath;
