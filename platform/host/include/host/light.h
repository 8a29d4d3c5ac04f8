// Lights: the light objects a node holds, the state they evaluate to, and the descriptor a renderer makes of each
// light node for a render.
#pragma once

#include "host/color.h"
#include "host/excl_list.h"
#include "host/interfaces.h"
#include "host/matrix3.h"
#include "host/object.h"
#include "host/point3.h"

class INode;
class ObjLightDesc;
class RenderGlobalContext;
class ShadeContext;

// Super class id of lights.
#define LIGHT_CLASS_ID 0x00000030

// Kinds of light a light state describes.
enum LightType { OMNI_LGT = 0, DIRECT_LGT = 2, AMBIENT_LGT = 3 };

// What a light object is at a time, as the renderer's host shading reads it.
struct LightState {
  LightType type = OMNI_LGT;
  Matrix3 tm;
  Color color;
  float intens = 1.0f;
  float hotsize = 0.0f, fallsize = 0.0f;
  int useNearAtten = 0;
  float nearAttenStart = 0.0f, nearAttenEnd = 0.0f;
  int useAtten = 0;
  float attenStart = 0.0f, attenEnd = 0.0f;
  int shape = 0;
  float aspect = 1.0f;
  BOOL overshoot = FALSE, shadow = FALSE, on = FALSE;
  BOOL affectDiffuse = TRUE, affectSpecular = TRUE, ambientOnly = FALSE;
  DWORD extra = 0;  // further flags the asker and the light exchange
};

// What a render hands every light descriptor's update.
class RendContext {
 public:
  virtual ~RendContext() = default;
};

class LightDesc {
 public:
  virtual ~LightDesc() = default;
  BOOL affectDiffuse = TRUE, affectSpecular = TRUE;
  // The light arriving at the shade context's point: FALSE when none.
  virtual BOOL Illuminate(ShadeContext&, Point3& /*normal*/, Color& /*color*/, Point3& /*dir*/, float& /*dot_nl*/,
                          float& /*diffuseCoef*/) {
    return FALSE;
  }
};

// One light node's descriptor for one render: made by the light object, updated before each frame, deleted with
// DeleteThis.
class ObjLightDesc : public LightDesc {
 public:
  explicit ObjLightDesc(INode* node) : inode(node) {}
  ~ObjLightDesc() override = default;
  ObjLightDesc(const ObjLightDesc&) = delete;
  ObjLightDesc& operator=(const ObjLightDesc&) = delete;

  LightState ls;
  INode* inode;
  Matrix3 lightToWorld;

  virtual BaseInterface* GetInterface(Interface_ID) { return nullptr; }
  virtual void DeleteThis() { delete this; }
  virtual ExclList* GetExclList() { return nullptr; }
  // Evaluates the node's light object into the light state and takes the node's transform; 1 when done.
  virtual int Update(TimeValue t, const RendContext& rc, RenderGlobalContext* rgc, BOOL shadows,
                     BOOL shadowGeomChanged);
};

class LightObject : public Object {
 public:
  SClass_ID SuperClassID() override { return LIGHT_CLASS_ID; }
  virtual RefResult EvalLightState(TimeValue t, Interval& valid, LightState* ls) = 0;
  virtual ObjLightDesc* CreateLightDesc(INode*, BOOL /*forceShadowBuf*/ = FALSE) { return nullptr; }
  virtual ObjLightDesc* CreateLightDesc(RenderGlobalContext*, INode* node, BOOL forceShadowBuf = FALSE) {
    return CreateLightDesc(node, forceShadowBuf);
  }
  virtual void SetUseLight(int) {}
  virtual BOOL GetUseLight() { return TRUE; }
  virtual ExclList* GetExclList() { return nullptr; }
  virtual BOOL Include() { return FALSE; }
};

// The host's general light: the queries every light answers beside its state.
class GenLight : public LightObject {
 public:
  virtual GenLight* NewLight(int type) = 0;
  virtual int Type() = 0;
  // Switches the light on or off, as its SetUseLight does.
  virtual void Enable(int enable) { SetUseLight(enable); }
  virtual BOOL IsSpot() = 0;
  virtual BOOL IsDir() = 0;
  virtual Point3 GetRGBColor(TimeValue, Interval& valid) = 0;
  virtual float GetIntensity(TimeValue, Interval& valid) = 0;
  virtual float GetShadMult(TimeValue, Interval& valid) = 0;
  virtual float GetHotspot(TimeValue, Interval& valid) = 0;
  virtual float GetFallsize(TimeValue, Interval& valid) = 0;
  virtual float GetAtten(TimeValue, int /*which*/, Interval& valid) = 0;
  virtual float GetTDist(TimeValue, Interval& valid) = 0;
  virtual void SetTDist(TimeValue, float) {}
  virtual float GetAspect(TimeValue, Interval& valid) = 0;
  virtual float GetMapBias(TimeValue, Interval& valid) = 0;
  virtual void SetMapBias(TimeValue, float) {}
  virtual float GetMapRange(TimeValue, Interval& valid) = 0;
  virtual Point3 GetShadColor(TimeValue, Interval& valid) = 0;
  virtual void SetRayBias(float) = 0;
  virtual float GetRayBias() = 0;
  virtual void SetAffectDiffuse(BOOL) = 0;
  virtual BOOL GetAffectDiffuse() = 0;
  virtual void SetAffectSpecular(BOOL) = 0;
  virtual BOOL GetAffectSpecular() = 0;
  virtual int GetShadowType() = 0;
  virtual int GetShadow() = 0;
  virtual int GetOvershoot() = 0;
  virtual void SetOvershoot(int) = 0;
  virtual int GetUseGlobal() = 0;
  virtual int GetAbsMapBias() = 0;
  virtual ExclList& GetExclusionList() = 0;
  virtual void SetExclusionList(ExclList& list) = 0;
};
