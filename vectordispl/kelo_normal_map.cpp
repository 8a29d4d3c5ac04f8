#include "vectordispl/kelo_normal_map.h"

#include <cmath>

#include <kelorender.h>

#include "vectordispl/class_descs.h"
#include "vectordispl/param_dlgs.h"
#include "vectordispl/param_ids.h"

KeloNormalMap::KeloNormalMap() : OneBlockReferences(normalMapClassDesc) { normalMapClassDesc.MakeAutoParamBlocks(this); }

Texmap* KeloNormalMap::GetSubTexmap(int) { return pblock ? pblock->GetTexmap(pb_normal_map, 0) : nullptr; }

void KeloNormalMap::SetSubTexmap(int, Texmap* map) {
  if (pblock) pblock->SetValue(pb_normal_map, 0, map);
}

void KeloNormalMap::Reset() {
  ivalid.SetEmpty();
  clearCache();
  classDesc().MakeAutoParamBlocks(this);
}

void KeloNormalMap::clearCache() {
  texture_ = nullptr;
  channel_ = 1;
}

void KeloNormalMap::Update(TimeValue t, Interval& valid) {
  if (!ivalid.InInterval(t)) ivalid = FOREVER;
  if (pblock) {
    pblock->GetValue(pb_normal_map, t, texture_, ivalid);
    pblock->GetValue(pb_normal_map_channel, t, channel_, ivalid);
  }
  if (texture_) texture_->Update(t, ivalid);
  valid &= ivalid;
}

AColor KeloNormalMap::EvalColor(ShadeContext& sc) {
  // Without a map: the colour of an unperturbed tangent-space normal.
  return texture_ ? texture_->EvalColor(sc) : AColor(0.5f, 0.5f, 1.0f, 1.0f);
}

float KeloNormalMap::EvalMono(ShadeContext& sc) {
  handOnGBufferId(sc);
  const AColor c = EvalColor(sc);
  return (c.r + c.g + c.b) / 3.0f;
}

Point3 KeloNormalMap::EvalNormalPerturb(ShadeContext& sc) {
  using KUtils::Vector;
  handOnGBufferId(sc);
  if (sc.ClassID() != Class_ID(KUtils::KeloShadeContext::classIdA, KUtils::KeloShadeContext::classIdB))
    return Point3(0.0f, 0.0f, 0.0f);
  const KUtils::KeloContext& rc = *static_cast<KUtils::KeloShadeContext&>(sc).context;
  // The basis comes from the shade data of the hit; without it there is nothing to perturb against.
  if (!rc.uvwProvider) return Point3(0.0f, 0.0f, 0.0f);

  // The tangent-space normal; blue is taken as it stands. Without a map the normal stays as it is.
  Vector t(0.0f, 0.0f, 1.0f);
  if (texture_) {
    const AColor c = texture_->EvalColor(sc);
    t = Vector(2.0f * c.r - 1.0f, 2.0f * c.g - 1.0f, c.b);
    const float length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
    if (length > 1e-12f) t = t * (1.0f / length);
  }
  Vector basis[3];
  rc.uvwProvider->getUVWBases(rc, channel_, basis);
  for (Vector& axis : basis) {
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // A degenerate axis (a face without coordinates in the channel) is used as it is.
    if (length >= 1e-6f) axis = axis * (1.0f / length);
  }
  // Green runs against V.
  const Vector n = basis[0] * t.x - basis[1] * t.y + basis[2] * t.z - rc.normal;
  return sc.VectorFromNoScale(Point3(n.x, n.y, n.z), REF_WORLD);
}

ParamDlg* KeloNormalMap::CreateParamDlg(HWND editor, IMtlParams* imp) {
  return new KeloNormalMapParamDlg(this, editor, imp);
}
