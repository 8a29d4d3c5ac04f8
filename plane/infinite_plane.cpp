// The infinite plane object.
#include "plane/infinite_plane.h"

#include <new>

#include "plane/class_desc.h"
#include "plane/create_callback.h"
#include "plane/infinite_plane_instance.h"
#include "plane/resource.h"
#include "plugin/module.h"

namespace {

// The interface of the open roll-out's edit; one roll-out is open at a time.
IObjParam* editInterface = nullptr;

// Gives an empty string when the module's table has no entry for the id.
MSTR loadString(int id) {
  char text[256];
  return LoadStringA(hInstance, UINT(id), text, sizeof text) > 0 ? MSTR(text) : MSTR();
}

}  // namespace

// The descriptor auto-constructs its block here as reference 0.
InfinitePlane::InfinitePlane() { infinitePlaneClassDesc.MakeAutoParamBlocks(this); }

// The renderer reaches the KRenderObject part through this id; every other id goes to the base
// class.
void* InfinitePlane::GetInterface(ULONG id) {
  if (id == KUtils::KRenderObject::interfaceId)
    return static_cast<KUtils::KRenderObject*>(this);
  return GeomObject::GetInterface(id);
}

// The render object interface is this object itself, so releasing it does nothing.
void InfinitePlane::ReleaseInterface(ULONG id, void* iface) {
  if (id != KUtils::KRenderObject::interfaceId)
    GeomObject::ReleaseInterface(id, iface);
}

// Index 0 is the parameter block, both as sub-animatable and as reference; any other index has
// none.
Animatable* InfinitePlane::SubAnim(int i) { return i == 0 ? pblock_ : nullptr; }

MSTR InfinitePlane::SubAnimName(int i) { return i == 0 ? loadString(IDS_PARAMETERS) : MSTR(); }

IParamBlock2* InfinitePlane::GetParamBlockByID(BlockID id) {
  return pblock_ && pblock_->ID() == id ? pblock_ : nullptr;
}

RefTargetHandle InfinitePlane::GetReference(int i) { return i == 0 ? pblock_ : nullptr; }

void InfinitePlane::SetReference(int i, RefTargetHandle target) {
  if (i == 0)
    pblock_ = static_cast<IParamBlock2*>(target);
}

// Only a change from its own block refreshes the roll-out, and only for the parameter that
// notified last.
RefResult InfinitePlane::NotifyRefChanged(const Interval&, RefTargetHandle target, PartID&, RefMessage message,
                                          BOOL) {
  if (message == REFMSG_CHANGE && target == pblock_ && pblock_)
    infinitePlaneClassDesc.InvalidateUI(pblock_->GetDesc(), pblock_->LastNotifyParamID());
  return REF_SUCCEED;
}

// Returns null when allocation fails; the copy's constructor makes a block of its own, which the
// remapped clone of this block then replaces.
RefTargetHandle InfinitePlane::Clone(RemapDir& remap) {
  auto* copy = new (std::nothrow) InfinitePlane();
  if (!copy)
    return nullptr;
  BaseClone(this, copy, remap);
  copy->ReplaceReference(0, remap.CloneRef(pblock_));
  return copy;
}

// The local box is the fixed icon box in icon units; the sizing that depends on the view appears
// only in the world box.
void InfinitePlane::GetLocalBoundBox(TimeValue, INode*, ViewExp*, Box3& box) { box = kInfinitePlaneIconBox; }

void InfinitePlane::GetDeformBBox(TimeValue, Box3& box, Matrix3* tm, BOOL) {
  // The box is mapped through tm when one is given, otherwise it is left in icon units.
  box = tm ? kInfinitePlaneIconBox * *tm : kInfinitePlaneIconBox;
}

void InfinitePlane::BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) {
  editInterface = ip;
  // The roll-out is built on the procedure the descriptor holds: it must be this edit's own.
  infinitePlaneParams.SetUserDlgProc(0, new (std::nothrow) InfinitePlaneDlgProc(this));
  infinitePlaneClassDesc.BeginEditParams(ip, this, flags, prev);
}

void InfinitePlane::EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) {
  // The host deletes the procedure with the roll-out: the descriptor must not keep it.
  infinitePlaneClassDesc.EndEditParams(ip, this, flags, next);
  infinitePlaneParams.SetUserDlgProc(0, nullptr);
  editInterface = nullptr;
}

int InfinitePlane::init(ObjectState& state, INode* node, KUtils::KeloCore* core) {
  // The setup is left to the render object part, and 1 reports success.
  KUtils::KRenderObject::init(state, node, core);
  return 1;
}

KUtils::KRenderInstance* InfinitePlane::newRenderInstance(INode* node, KUtils::KeloCore* core, int renderId) {
  // Null when allocation fails; deleteRenderInstance is the matching release.
  return new (std::nothrow) KUtils::InfinitePlaneInstance(this, node, core, renderId);
}

void InfinitePlane::deleteRenderInstance(KUtils::KRenderInstance* instance) { delete instance; }
