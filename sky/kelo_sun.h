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

  // A new sun with a copy of the block, the up-to-date flag and the exclusion list.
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

 private:
  int boolParam(ParamID id, TimeValue t);

  KUtils::SunParams settings_;
  std::unique_ptr<KUtils::SunSkyData> model_;
};

namespace KUtils {

// Asks whether to add a sky to the environment and adds it on Yes.
void askAddSkyEnvironment();

}  // namespace KUtils
