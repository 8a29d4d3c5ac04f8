// The infinite plane object.
#include "plane/infinite_plane.h"

#include <new>

#include "plane/class_desc.h"
#include "plane/infinite_plane_instance.h"
#include "plane/resource.h"
#include "plugin/module.h"

namespace {

// The icon's box in its own units: the square of side 80 and the arrow of height 40 above it.
const Box3 kIconBox(Point3(-40.0f, -40.0f, 0.0f), Point3(40.0f, 40.0f, 40.0f));

MSTR loadString(int id) {
  char text[256];
  return LoadStringA(hInstance, UINT(id), text, sizeof text) > 0 ? MSTR(text) : MSTR();
}

}  // namespace

InfinitePlane::InfinitePlane() { infinitePlaneClassDesc.MakeAutoParamBlocks(this); }

void* InfinitePlane::GetInterface(ULONG id) {
  if (id == KUtils::KRenderObject::interfaceId)
    return static_cast<KUtils::KRenderObject*>(this);
  return GeomObject::GetInterface(id);
}

void InfinitePlane::ReleaseInterface(ULONG id, void* iface) {
  if (id != KUtils::KRenderObject::interfaceId)
    GeomObject::ReleaseInterface(id, iface);
}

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

RefResult InfinitePlane::NotifyRefChanged(const Interval&, RefTargetHandle target, PartID&, RefMessage message,
                                          BOOL) {
  if (message == REFMSG_CHANGE && target == pblock_ && pblock_)
    infinitePlaneClassDesc.InvalidateUI(pblock_->GetDesc(), pblock_->LastNotifyParamID());
  return REF_SUCCEED;
}

RefTargetHandle InfinitePlane::Clone(RemapDir& remap) {
  auto* copy = new (std::nothrow) InfinitePlane();
  if (!copy)
    return nullptr;
  BaseClone(this, copy, remap);
  copy->ReplaceReference(0, remap.CloneRef(pblock_));
  return copy;
}

void InfinitePlane::GetLocalBoundBox(TimeValue, INode*, ViewExp*, Box3& box) { box = kIconBox; }

void InfinitePlane::GetDeformBBox(TimeValue, Box3& box, Matrix3* tm, BOOL) {
  box = tm ? kIconBox * *tm : kIconBox;
}

int InfinitePlane::init(ObjectState& state, INode* node, KUtils::KeloCore* core) {
  KUtils::KRenderObject::init(state, node, core);
  return 1;
}

KUtils::KRenderInstance* InfinitePlane::newRenderInstance(INode* node, KUtils::KeloCore* core, int renderId) {
  return new (std::nothrow) KUtils::InfinitePlaneInstance(this, node, core, renderId);
}

void InfinitePlane::deleteRenderInstance(KUtils::KRenderInstance* instance) { delete instance; }
