// Materials and textures: the base data the host keeps for both, and their shading calls.
#pragma once

#include "host/color.h"
#include "host/interval.h"
#include "host/mstr.h"
#include "host/point3.h"
#include "host/reference.h"

class Texmap;
class ParamDlg;
class IMtlParams;
class ShadeContext;

// The host interface query id of a material's or texture's sub-texture part.
#define I_SUBMAP 0x00001150

// The sub-textures of a material or texture.
class ISubMap {
 public:
  virtual ~ISubMap() = default;
  virtual int NumSubTexmaps() { return 0; }
  virtual Texmap* GetSubTexmap(int) { return nullptr; }
  virtual void SetSubTexmap(int, Texmap*) {}
  virtual MSTR GetSubTexmapSlotName(int) { return MSTR(); }
  virtual int SubTexmapOn(int) { return 1; }
  virtual ReferenceTarget* GetRefTarget() = 0;
};

class MtlBase : public ReferenceTarget, public ISubMap {
 public:
  MtlBase() = default;
  // Copies the host base data (name, G-buffer id, flags), never references or dependents.
  MtlBase& operator=(const MtlBase& other);

  const MSTR& GetName() const { return name; }
  void SetName(const MSTR& newName) { name = newName; }
  ULONG GetGBufID() const { return gbufId; }
  void SetGBufID(ULONG id) { gbufId = id; }
  ULONG GetMtlFlags() const { return mtlFlags; }
  void SetMtlFlag(ULONG mask, BOOL on = TRUE) { mtlFlags = on ? (mtlFlags | mask) : (mtlFlags & ~mask); }
  BOOL TestMtlFlag(ULONG mask) const { return (mtlFlags & mask) != 0 ? TRUE : FALSE; }

  // Refreshes cached values for time t and narrows `valid` by their validity.
  virtual void Update(TimeValue t, Interval& valid) = 0;
  virtual void Reset() = 0;
  virtual Interval Validity(TimeValue) { return FOREVER; }
  virtual ParamDlg* CreateParamDlg(HWND editorWindow, IMtlParams* materialParams) = 0;

  ReferenceTarget* GetRefTarget() override { return this; }

  // The host base data, as sub-chunks of the chunk the caller opened.
  IOResult Save(ISave* save) override;
  IOResult Load(ILoad* load) override;

 private:
  MSTR name;
  ULONG gbufId = 0;
  ULONG mtlFlags = 0;
};

class Mtl : public MtlBase {
 public:
  SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
  virtual Color GetAmbient(int mtlNum = 0, BOOL backFace = FALSE) = 0;
  virtual Color GetDiffuse(int mtlNum = 0, BOOL backFace = FALSE) = 0;
  virtual Color GetSpecular(int mtlNum = 0, BOOL backFace = FALSE) = 0;
  virtual float GetShininess(int mtlNum = 0, BOOL backFace = FALSE) = 0;
  virtual float GetShinStr(int mtlNum = 0, BOOL backFace = FALSE) = 0;
  virtual float GetXParency(int mtlNum = 0, BOOL backFace = FALSE) = 0;
  virtual void SetAmbient(Color c, TimeValue t) = 0;
  virtual void SetDiffuse(Color c, TimeValue t) = 0;
  virtual void SetSpecular(Color c, TimeValue t) = 0;
  virtual void SetShininess(float v, TimeValue t) = 0;
  // Shades the point of the context into its output.
  virtual void Shade(ShadeContext& context) = 0;
};

class Texmap : public MtlBase {
 public:
  SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
  virtual AColor EvalColor(ShadeContext& context) = 0;
  // The mono value; by default the mean of the colour.
  virtual float EvalMono(ShadeContext& context);
  virtual Point3 EvalNormalPerturb(ShadeContext& context) = 0;
};
