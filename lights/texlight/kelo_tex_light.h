// The texture light ("KeloAmbientLight"): an ambient light without position or shadows that adds a colour,
// optionally blended with a texture at the shading point, to the direct light, to the light global-illumination
// rays see, or to both.
#pragma once

#include <hostsdk.h>

#include "lightbase/kelo_light.h"

const Class_ID kKeloTexLightClassID(0x75d0068b, 0x1bc60ebe);

class KeloTexLight : public KUtils::KeloLight {
 public:
  KeloTexLight();

  // Host object.
  void GetClassName(MSTR& name) override { name = "KeloAmbientLight"; }
  Class_ID ClassID() override { return kKeloTexLightClassID; }
  void InitNodeName(MSTR& name) override { name = "KeloAmbientLight"; }
  MSTR SubAnimName(int i) override { return i == 0 ? MSTR("KeloAmbientLight Parameters") : MSTR(); }
  ReferenceTarget* Clone(RemapDir& remap) override;
  void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) override;
  void EndEditParams(IObjParam*, ULONG, Animatable*) override { closeRollout(); }
  // The icon's cube.
  void GetLocalBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box) override;
  CreateMouseCallBack* GetCreateMouseCallBack() override;

  // Host light.
  RefResult EvalLightState(TimeValue t, Interval& valid, LightState* ls) override;
  ObjLightDesc* CreateLightDesc(INode* node, BOOL forceShadowBuffer = FALSE) override;
  GenLight* NewLight(int) override { return new KeloTexLight(); }
  int Type() override { return AMBIENT_LGT; }
  BOOL IsSpot() override { return FALSE; }
  BOOL IsDir() override { return FALSE; }
  void SetUseLight(int on) override;
  BOOL GetUseLight() override;
  void SetRayBias(float) override {}
  float GetRayBias() override { return 0.0f; }
  void SetAffectDiffuse(BOOL) override {}
  BOOL GetAffectDiffuse() override { return TRUE; }
  void SetAffectSpecular(BOOL) override {}
  BOOL GetAffectSpecular() override { return FALSE; }
  int GetShadowType() override { return 0; }
  int GetShadow() override { return 0; }
  int GetOvershoot() override { return 0; }
  void SetOvershoot(int) override {}
  int GetUseGlobal() override { return 0; }
  int GetAbsMapBias() override { return 0; }

 protected:
  // Three circles round the node, without its scale.
  bool drawFigure(TimeValue t, INode* node, ViewExp* vpt, bool hitTest) override;
  // The world box leaves the node's scale out, as the icon does.
  Matrix3 worldBoxTransform(TimeValue t, INode* node) override;
  RefResult notifyLight(const Interval&, RefTargetHandle target, PartID&, RefMessage message) override;
  void initRollout(IParamMap2* map) override { enableDistance(map); }

 private:
  // `gi_min_distance` matters only where the light reaches global-illumination rays.
  static void enableDistance(IParamMap2* map);
};

class KeloTexLightClassDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return TRUE; }
  void* Create(BOOL) override;
  const char* ClassName() override { return "KeloAmbientLight"; }
  SClass_ID SuperClassID() override { return LIGHT_CLASS_ID; }
  Class_ID ClassID() override { return kKeloTexLightClassID; }
  const char* Category() override { return "Kelo"; }
  const char* InternalName() override { return "KeloAmbientLight"; }
  HINSTANCE HInstance() override;
};

extern KeloTexLightClassDesc texLightClassDesc;
