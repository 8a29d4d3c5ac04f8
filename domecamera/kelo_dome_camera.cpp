// The dome camera's host object.
#include "domecamera/kelo_dome_camera.h"

#include <kelorender/template_generator.h>

#include <new>

#include "domecamera/class_desc.h"
#include "domecamera/create_callback.h"
#include "domecamera/icon_mesh.h"
#include "plugin/module.h"

namespace {

constexpr const char* kBlockName = "KeloDomeCamera Parameters";
// The parts a parameter change touches, as the camera passes it on to its dependents.
constexpr PartID kChangedParts = 0x800037ff;

}  // namespace

KeloDomeCamera::KeloDomeCamera() {
  domeCameraIconMesh();
  domeCameraClassDesc.MakeAutoParamBlocks(this);
}

KeloDomeCamera::~KeloDomeCamera() = default;

Class_ID KeloDomeCamera::ClassID() { return kKeloDomeCameraClassID; }

void* KeloDomeCamera::GetInterface(ULONG id) {
  if (id == kRendererCameraInterface)
    return static_cast<KUtils::KeloCamera*>(this);
  return GenCamera::GetInterface(id);
}

void KeloDomeCamera::ReleaseInterface(ULONG id, void* iface) {
  // The renderer camera is a part of the camera itself: nothing to release.
  if (id != kRendererCameraInterface)
    GenCamera::ReleaseInterface(id, iface);
}

MSTR KeloDomeCamera::SubAnimName(int i) { return i == 0 ? MSTR(kBlockName) : MSTR("<?}"); }

IParamBlock2* KeloDomeCamera::GetParamBlockByID(BlockID id) {
  return pblock && pblock->ID() == id ? pblock : nullptr;
}

void KeloDomeCamera::SetReference(int i, RefTargetHandle target) {
  if (i == 0)
    pblock = static_cast<IParamBlock2*>(target);
}

RefResult KeloDomeCamera::NotifyRefChanged(const Interval&, RefTargetHandle target, PartID&, RefMessage message,
                                           BOOL) {
  // Only a change of the block's values concerns the camera: other messages (the block going away while the scene
  // is torn down among them) must not reach a block that may be gone.
  if (message != REFMSG_CHANGE || target != pblock || !pblock)
    return REF_SUCCEED;
  domeCameraClassDesc.InvalidateUI(pblock->GetDesc());
  NotifyDependents(FOREVER, kChangedParts, REFMSG_CHANGE, TRUE);
  return REF_SUCCEED;
}

RefTargetHandle KeloDomeCamera::Clone(RemapDir& remap) {
  auto* copy = new (std::nothrow) KeloDomeCamera();
  if (!copy)
    return nullptr;
  BaseClone(this, copy, remap);
  copy->ReplaceReference(0, remap.CloneRef(pblock));
  return copy;
}

void KeloDomeCamera::BeginEditParams(IObjParam* ip, ULONG, Animatable*) {
  DLGTEMPLATE* dialog = Pb2TemplateGenerator::GenerateTemplate(pblock, kBlockName, 108);
  paramMap_ = CreateCPParamMap2(0, pblock, ip, hInstance, dialog, kBlockName, 0, nullptr, nullptr,
                                ROLLUP_CAT_STANDARD);
  Pb2TemplateGenerator::ReleaseDlgTemplate(dialog);
}

void KeloDomeCamera::EndEditParams(IObjParam*, ULONG, Animatable*) {
  DestroyCPParamMap2(paramMap_);
  paramMap_ = nullptr;
}

CreateMouseCallBack* KeloDomeCamera::GetCreateMouseCallBack() { return &domeCameraCreateCallback(this); }

Interval KeloDomeCamera::ObjectValidity(TimeValue t) {
  Interval valid = FOREVER;
  readSettings(t, valid);
  return valid;
}

RefResult KeloDomeCamera::EvalCameraState(TimeValue t, Interval& valid, CameraState* state) {
  if (!state)
    return REF_FAIL;
  state->isOrtho = FALSE;
  state->fov = GetFOV(t, valid);
  state->tdist = kTargetDistance;
  state->horzLine = FALSE;
  state->manualClip = FALSE;
  state->hither = 0.0f;
  state->yon = kFarDistance;
  state->nearRange = 0.0f;
  state->farRange = kFarDistance;
  return REF_SUCCEED;
}

void KeloDomeCamera::SetFOV(TimeValue t, float fov) {
  if (pblock)
    pblock->SetValue(pb_fov, t, fov);
}

float KeloDomeCamera::GetFOV(TimeValue t, Interval& valid) {
  float fov = DomeSettings().fov;
  if (pblock)
    pblock->GetValue(pb_fov, t, fov, valid);
  return fov;
}

GenCamera* KeloDomeCamera::NewCamera(int) { return new (std::nothrow) KeloDomeCamera(); }

Control* KeloDomeCamera::GetFOVControl() { return pblock ? pblock->GetControllerByID(pb_fov) : nullptr; }

// The new controller brings its own values: the field of view is not copied into it.
BOOL KeloDomeCamera::SetFOVControl(Control* control) {
  if (pblock)
    pblock->SetControllerByID(pb_fov, 0, control, FALSE);
  return TRUE;
}

DomeSettings KeloDomeCamera::settingsAt(TimeValue t) {
  Interval valid = FOREVER;
  return readSettings(t, valid);
}

DomeSettings KeloDomeCamera::readSettings(TimeValue t, Interval& valid) {
  DomeSettings settings;
  if (!pblock)
    return settings;
  pblock->GetValue(pb_flip_x, t, settings.flipX, valid);
  pblock->GetValue(pb_flip_y, t, settings.flipY, valid);
  pblock->GetValue(pb_fov, t, settings.fov, valid);
  return settings;
}
