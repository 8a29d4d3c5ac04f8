// The dome camera: a host camera object that also answers the renderer as its camera, mapping every image point to
// a direction on a dome.
#pragma once

#include <hostsdk.h>
#include <host/camera_object.h>

#include "domecamera/dome_camera_rays.h"

// Parameters of the block "KeloDomeCamera Parameters".
enum DomeCameraParam { pb_flip_x = 0, pb_flip_y = 1, pb_fov = 2 };

class KeloDomeCamera : public GenCamera, public DomeCameraRays {
 public:
  // The renderer asks a camera object for its renderer camera by this id.
  static constexpr ULONG kRendererCameraInterface = 0x2072003;
  static constexpr float kTargetDistance = 100.0f;
  static constexpr float kFarDistance = 1e6f;

  KeloDomeCamera();
  ~KeloDomeCamera() override;

  void GetClassName(MSTR& name) override { name = "KeloDomeCamera"; }
  void InitNodeName(MSTR& name) override { name = "KeloDomeCamera"; }
  const MCHAR* GetObjectName() override { return "KeloDomeCamera"; }
  Class_ID ClassID() override;
  void DeleteThis() override { delete this; }

  void* GetInterface(ULONG id) override;
  void ReleaseInterface(ULONG id, void* iface) override;

  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override { return i == 0 ? pblock : nullptr; }
  MSTR SubAnimName(int i) override;
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int) override { return pblock; }
  IParamBlock2* GetParamBlockByID(BlockID id) override;
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? pblock : nullptr; }
  void SetReference(int i, RefTargetHandle target) override;
  RefResult NotifyRefChanged(const Interval& changeInterval, RefTargetHandle target, PartID& partId,
                             RefMessage message, BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;

  void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) override;
  void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) override;
  int Display(TimeValue t, INode* node, ViewExp* vpt, int flags) override;
  int HitTest(TimeValue t, INode* node, int type, int crossing, int flags, IPoint2* p, ViewExp* vpt) override;
  void GetLocalBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box) override;
  void GetWorldBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box) override;
  void SetExtendedDisplay(int flags) override { extendedDisplay_ = flags; }
  CreateMouseCallBack* GetCreateMouseCallBack() override;
  int UsesWireColor() override { return 1; }
  int DoOwnSelectHilite() override { return 1; }

  ObjectState Eval(TimeValue) override { return ObjectState(this); }
  Interval ObjectValidity(TimeValue t) override;
  int CanConvertToType(Class_ID) override { return 0; }
  Object* ConvertToType(TimeValue, Class_ID) override { return nullptr; }

  RefResult EvalCameraState(TimeValue t, Interval& valid, CameraState* state) override;
  void SetOrtho(BOOL) override {}
  BOOL IsOrtho() override { return FALSE; }
  void SetFOV(TimeValue t, float fov) override;
  float GetFOV(TimeValue t, Interval& valid) override;
  void SetTDist(TimeValue, float) override {}
  float GetTDist(TimeValue, Interval&) override { return kTargetDistance; }
  int GetManualClip() override { return 0; }
  void SetManualClip(int) override {}
  float GetClipDist(TimeValue, int which, Interval&) override { return which == CAM_HITHER_CLIP ? 0.0f : kFarDistance; }
  void SetClipDist(TimeValue, int, float) override {}
  void SetEnvRange(TimeValue, int, float) override {}
  float GetEnvRange(TimeValue, int which, Interval&) override { return which == ENV_NEAR_RANGE ? 0.0f : kFarDistance; }
  void SetEnvDisplay(BOOL, int) override {}
  BOOL GetEnvDisplay() override { return FALSE; }
  void RenderApertureChanged(TimeValue) override {}
  void SetFOVType(int) override {}
  int GetFOVType() override { return 0; }
  int Type() override { return 0; }
  void SetType(int) override {}
  GenCamera* NewCamera(int type) override;
  Control* GetFOVControl() override;
  BOOL SetFOVControl(Control* control) override;
  void SetConeState(int) override {}
  int GetConeState() override { return 0; }
  void SetHorzLineState(int) override {}
  int GetHorzLineState() override { return 0; }
  void Enable(int) override {}

  int extendedDisplay() const { return extendedDisplay_; }
  IParamMap2* paramMap() const { return paramMap_; }

 protected:
  DomeSettings settingsAt(TimeValue t) override;

 private:
  // The node's rotation and position: the icon keeps its size and shape when the node is scaled, mirrored or
  // sheared.
  static Matrix3 nodePose(TimeValue t, INode* node);
  // The icon's transform: the node's pose scaled to keep the icon's size on screen.
  static Matrix3 iconTransform(TimeValue t, INode* node, ViewExp* vpt);
  static float iconScale(const Matrix3& tm, ViewExp* vpt);
  // The line along the view axis to the target distance, with a marker at its end.
  void drawTargetLine(TimeValue t, INode* node, GraphicsWindow* gw);
  // The block's values at t, narrowing valid.
  DomeSettings readSettings(TimeValue t, Interval& valid);

  IParamBlock2* pblock = nullptr;
  IParamMap2* paramMap_ = nullptr;
  int extendedDisplay_ = 0;
};
