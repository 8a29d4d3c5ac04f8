// The sun light: a directional light with a target, whose colour, size and sky model come from the sun-sky model.
#pragma once

#include <hostsdk.h>

#include <memory>

#include "host/light.h"
#include "lightbase/kelo_light.h"
#include "sky/sun_sky.h"

class KeloSun : public KUtils::KeloLight, public PostLoadCallback {
 public:
  KeloSun();
  ~KeloSun() override;

  Class_ID ClassID() override;
  SClass_ID SuperClassID() override { return LIGHT_CLASS_ID; }
  void GetClassName(MSTR& name) override { name = "KeloSun"; }
  void InitNodeName(MSTR& name) override { name = "KeloSun"; }
  void DeleteThis() override { delete this; }

  MSTR SubAnimName(int i) override { return i == 0 ? MSTR("KeloSun Parameters") : MSTR(); }
  const MCHAR* GetObjectName() override { return "KeloSun"; }

  // The roll-out, with the "Exclude..." button.
  void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) override;
  void EndEditParams(IObjParam*, ULONG, Animatable*) override { closeRollout(); }
  void initRollout(IParamMap2* map) override;

  // For the host's own creation calls: one click places the sun.
  CreateMouseCallBack* GetCreateMouseCallBack() override;
  // The figure and, while the node is selected, the cylinder the photons leave through.
  int Display(TimeValue t, INode* node, ViewExp* vpt, int flags) override;
  void GetLocalBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box) override;

  // A new sun with a copy of the block and the up-to-date flag; its exclusion list starts empty.
  RefTargetHandle Clone(RemapDir& remap) override;

  // The light state: directional, on as `enabled`, coloured by the sun's colour normalised to a mean of 1.
  RefResult EvalLightState(TimeValue t, Interval& valid, LightState* ls) override;
  ObjLightDesc* CreateLightDesc(INode* node, BOOL forceShadowBuf = FALSE) override;

  void SetUseLight(int onOff) override;
  BOOL GetUseLight() override;
  GenLight* NewLight(int) override { return new KeloSun(); }
  int Type() override { return DIRECT_LGT; }
  BOOL IsSpot() override { return FALSE; }
  BOOL IsDir() override { return TRUE; }
  void SetRayBias(float bias) override;
  float GetRayBias() override;
  void SetAffectDiffuse(BOOL onOff) override;
  BOOL GetAffectDiffuse() override;
  void SetAffectSpecular(BOOL onOff) override;
  BOOL GetAffectSpecular() override;
  int GetShadowType() override { return 0xffff; }
  int GetShadow() override { return 1; }
  int GetOvershoot() override { return 1; }
  // A daylight system calls it on a sun it made: the moment to offer the sky.
  void SetOvershoot(int) override;
  int GetUseGlobal() override { return 0; }
  int GetAbsMapBias() override { return 0; }

  // Older scenes: converts the stored switches once.
  void proc(ILoad* iload) override;

  // The sun's settings at t for the node (defaults without one): its direction, position and distance to its
  // target, its parameters and the renderer's switches; valid is narrowed by the transforms'.
  void readSunParams(INode* node, TimeValue t, KUtils::SunParams& params, Interval& valid);
  bool isEnabled(TimeValue t);

  const KUtils::SunParams& settings() const { return settings_; }

 protected:
  RefResult notifyLight(const Interval&, RefTargetHandle target, PartID&, RefMessage message) override;
  PostLoadCallback* postLoadCallback() override { return this; }
  bool drawFigure(TimeValue t, INode* node, ViewExp* vpt, bool hitTest) override;

 private:
  // The sizes of the figure in the node's object space.
  struct Figure {
    float discRadius = 0.0f;      // ten times the sun's disc seen from the target
    float arrowTip = 0.0f;        // below the node
    float targetLength = 0.0f;    // the line to the target
    float targetDistance = 0.0f;  // in the world
    float photonRadius = 0.0f;
  };
  Figure figure(TimeValue t, INode* node);
  int boolParam(ParamID id, TimeValue t);

  KUtils::SunParams settings_;
  std::unique_ptr<KUtils::SunSkyData> model_;
};

namespace KUtils {

// Asks whether to add a sky to the environment and adds it on Yes.
void askAddSkyEnvironment();

}  // namespace KUtils
