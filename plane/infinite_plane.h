// The infinite plane: a scene object that the renderer traces as an unbounded plane through its render object
// part. It has no render mesh; the viewport shows a fixed-size icon.
#pragma once

#include <hostsdk.h>
#include <kelorender.h>

#include "host/mesh.h"
#include "kelorender/render_object.h"

// Parameter ids of the block "InfinitePlaneParams".
enum InfinitePlaneParamID { pb_icon_text_on = 1 };

const Class_ID kInfinitePlaneClassID(0x628140f6, 0x3bdb0e0c);

// The icon's box in its own units: the square of side 80 and the arrow of height 40 above it.
const Box3 kInfinitePlaneIconBox(Point3(-40.0f, -40.0f, 0.0f), Point3(40.0f, 40.0f, 40.0f));

class InfinitePlane : public GeomObject, public KUtils::KRenderObject {
 public:
  InfinitePlane();

  void GetClassName(MSTR& name) override { name = "KeloPlane"; }
  void InitNodeName(MSTR& name) override { name = "KeloPlane"; }
  Class_ID ClassID() override { return kInfinitePlaneClassID; }
  void DeleteThis() override { delete this; }
  void* GetInterface(ULONG id) override;
  using GeomObject::GetInterface;
  void ReleaseInterface(ULONG id, void* iface) override;

  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i) override;
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int) override { return pblock_; }
  IParamBlock2* GetParamBlockByID(BlockID id) override;
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle target) override;
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle target, PartID&, RefMessage message, BOOL) override;
  RefTargetHandle Clone(RemapDir& remap) override;

  ObjectState Eval(TimeValue) override { return ObjectState(this); }
  Interval ObjectValidity(TimeValue) override { return FOREVER; }
  Mesh* GetRenderMesh(TimeValue, INode*, View&, BOOL& needDelete) override {
    needDelete = FALSE;
    return &mesh_;
  }
  int CanConvertToType(Class_ID) override { return 0; }
  Object* ConvertToType(TimeValue, Class_ID) override { return nullptr; }
  int DoOwnSelectHilite() override { return 1; }
  void GetLocalBoundBox(TimeValue, INode*, ViewExp*, Box3& box) override;
  void GetDeformBBox(TimeValue, Box3& box, Matrix3* tm, BOOL useSel) override;

  // The viewports: the icon, its picking, its box with room for the label, its creation with one click.
  int Display(TimeValue t, INode* node, ViewExp* vpt, int flags) override;
  int HitTest(TimeValue t, INode* node, int type, int crossing, int flags, IPoint2* p, ViewExp* vpt) override;
  void GetWorldBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box) override;
  CreateMouseCallBack* GetCreateMouseCallBack() override;
  // The command panel's roll-out.
  void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) override;
  void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) override;

  // The render object part.
  int init(ObjectState& state, INode* node, KUtils::KeloCore* core) override;
  KUtils::KRenderInstance* newRenderInstance(INode* node, KUtils::KeloCore* core, int renderId) override;
  void deleteRenderInstance(KUtils::KRenderInstance* instance) override;

 private:
  // The node's transform without its scale, scaled so that the icon keeps its size on screen.
  static Matrix3 iconTransform(TimeValue t, INode* node, ViewExp* vpt);
  // Draws the icon into the view's window; a window in pick mode marks a hit of its region.
  void drawIcon(TimeValue t, INode* node, ViewExp* vpt);

  IParamBlock2* pblock_ = nullptr;
  Mesh mesh_;
};
