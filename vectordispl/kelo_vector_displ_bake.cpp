/*
 * Bakes vector displacement into a colour. Update evaluates the target node's world-space mesh and
 * puts each usable face into a tree keyed by its texture coordinates; Shade casts a ray along z at
 * the sample's scaled UVW to find the face covering it. The world-space offset from the shaded
 * point to that face's point becomes tangent-space coordinates through InverseBasis, is divided by
 * the amount and written as colour, and the face's normal goes to the context's extra data. Each
 * rebuilt Target is swapped in atomically as a shared pointer, so Shade works on one snapshot
 * while Update replaces it.
 */
#include "vectordispl/kelo_vector_displ_bake.h"

#include <cmath>

#include "plugin/base_data_io.h"
#include "plugin/texture_glue.h"
#include "vectordispl/class_descs.h"
#include "vectordispl/param_dlgs.h"
#include "vectordispl/param_ids.h"

namespace {

using KUtils::TexFace;
using KUtils::Vector;

// The ray starts at z = -102.4 and runs 409.6 to z = 307.2, through the plane z = 0 where
// unmirrored faces lie.
constexpr float kRayStart = -102.4f;
constexpr double kRayLength = 409.6;

// Coordinates of a vector along three basis vectors: the rows (V x W, W x U, U x V) / W . (U x V), products in
// double and each entry rounded to float. A basis without volume gives the identity.
class InverseBasis {
 public:
  InverseBasis() = default;
  // Worked: U (2, 0, 0), V (0, 3, 0), W (0, 0, 1) give rows (3, 0, 0), (0, 2, 0), (0, 0, 6) and D
  // = 6, so the matrix is diag(0.5, 1/3, 1) and (2, 3, 1) maps to (1, 1, 1).
  InverseBasis(const Vector& u, const Vector& v, const Vector& w) {
    double rows[3][3];
    cross(v, w, rows[0]);
    cross(w, u, rows[1]);
    cross(u, v, rows[2]);
    const double D = w.x * rows[2][0] + w.y * rows[2][1] + w.z * rows[2][2];
    // The negated test also catches a NaN determinant; in any of these cases the identity in m_
    // stays.
    if (!(std::fabs(D) > 0.0) || !std::isfinite(D)) return;
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) m_[r][k] = float(rows[r][k] / D);
  }
  Point3 apply(const Point3& p) const {
    float out[3];
    for (int r = 0; r < 3; ++r) out[r] = m_[r][0] * p.x + m_[r][1] * p.y + m_[r][2] * p.z;
    return Point3(out[0], out[1], out[2]);
  }

 private:
  static void cross(const Vector& a, const Vector& b, double out[3]) {
    out[0] = double(a.y) * b.z - double(a.z) * b.y;
    out[1] = double(a.z) * b.x - double(a.x) * b.z;
    out[2] = double(a.x) * b.y - double(a.y) * b.x;
  }

  float m_[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
};

}  // namespace

KeloVectorDisplBake::KeloVectorDisplBake() {
  ivalid.SetEmpty();
  vectorDisplBakeClassDesc.MakeAutoParamBlocks(this);
}

Class_ID KeloVectorDisplBake::ClassID() { return kKeloVectorDisplBakeClassID; }

void* KeloVectorDisplBake::GetInterface(ULONG id) {
  if (id == I_SUBMAP) return static_cast<ISubMap*>(this);
  if (id == kTextureSelfInterfaceA || id == kTextureSelfInterfaceB) return this;
  return Mtl::GetInterface(id);
}

RefResult KeloVectorDisplBake::NotifyRefChanged(const Interval&, RefTargetHandle target, PartID&,
                                                RefMessage message, BOOL) {
  // Only changes of its own block reach the UI and empty the validity, so the next Update
  // rebuilds.
  if (message == REFMSG_CHANGE && target && target == pblock) {
    vectorDisplBakeClassDesc.InvalidateUI(pblock->GetDesc(), pblock->LastNotifyParamID(), -1);
    ivalid.SetEmpty();
  }
  return REF_SUCCEED;
}

RefTargetHandle KeloVectorDisplBake::Clone(RemapDir& remap) {
  auto* copy = new KeloVectorDisplBake();
  *static_cast<MtlBase*>(copy) = *static_cast<MtlBase*>(this);
  BaseClone(this, copy, remap);
  // The copy gets a block cloned through the remap, and an empty validity so its first Update
  // builds its own tree.
  copy->ReplaceReference(0, remap.CloneRef(pblock));
  copy->ivalid.SetEmpty();
  return copy;
}

void KeloVectorDisplBake::Reset() {
  ivalid.SetEmpty();
  vectorDisplBakeClassDesc.MakeAutoParamBlocks(this);
}

Interval KeloVectorDisplBake::Validity(TimeValue t) {
  Interval scratch = FOREVER;
  // Running Update makes the answer reflect the current block and target object.
  Update(t, scratch);
  return ivalid;
}

ParamDlg* KeloVectorDisplBake::CreateParamDlg(HWND editor, IMtlParams* imp) {
  return new KeloVectorDisplBakeParamDlg(this, editor, imp);
}

IOResult KeloVectorDisplBake::Save(ISave* isave) { return saveBaseData(*this, isave); }
IOResult KeloVectorDisplBake::Load(ILoad* iload) { return loadBaseData(*this, iload); }

void KeloVectorDisplBake::Update(TimeValue t, Interval& valid) {
  // Rebuilt only when t falls outside the last validity; each GetValue and the object validity
  // below narrow it again.
  if (!ivalid.InInterval(t)) {
    ivalid = FOREVER;
    // Built aside and swapped in: shading threads may still be reading the previous one.
    auto next = std::make_shared<Target>();
    INode* node = nullptr;
    if (pblock) {
      pblock->GetValue(pb_map_channel, t, next->channel, ivalid);
      pblock->GetValue(pb_displacement_amount, t, next->amount, ivalid);
      pblock->GetValue(pb_displacement_shift, t, next->shift, ivalid);
      pblock->GetValue(pb_target_geometry, t, node, ivalid);
    }
    // Without a node, or a mesh, or the channel, the tree stays empty and every sample gets the no-hit colour.
    if (node) {
      const ObjectState state = node->EvalWorldState(t);
      if (state.obj) ivalid &= state.obj->ObjectValidity(t);
      // The snapshot is taken in world space, where the samples' positions and tangent frames are.
      next->mesh.updateEx(node, state.obj, t, nullptr, KUtils::StaticMeshInfo::WORLD_SPACE, 0);
      // A const char* thrown while filling or building leaves the tree freed, and the new target
      // is still stored, so samples then miss.
      try {
        if (fillTree(*next)) next->tree.buildTree(nullptr, nullptr);
      } catch (const char*) {
        next->tree.freeMem();
        OutputDebugString("[SDTree] Error!\n");
      }
    }
    // Any Target a shading thread still holds stays alive through its own shared pointer.
    std::atomic_store(&target_, std::shared_ptr<const Target>(std::move(next)));
  }
  valid &= ivalid;
}

bool KeloVectorDisplBake::fillTree(Target& target) {
  Mesh* mesh = target.mesh.getMesh();
  if (!mesh) return false;
  // Channel 1 is the mesh's default texture coordinates.
  const TVFace* mapFaces = mesh->mapFaces(target.channel);
  const UVVert* mapVerts = mesh->mapVerts(target.channel);
  if (!mapFaces || !mapVerts) return false;
  const DWORD mapVertCount = DWORD(mesh->getNumMapVerts(target.channel));
  const DWORD vertexCount = DWORD(mesh->getNumVerts());
  for (int f = mesh->getNumFaces() - 1; f >= 0; --f) {
    const TVFace& tf = mapFaces[f];
    const Face& face = mesh->faces[size_t(f)];
    // Out-of-range map or vertex indices skip the face instead of reading past the arrays.
    if (tf.t[0] >= mapVertCount || tf.t[1] >= mapVertCount || tf.t[2] >= mapVertCount) continue;
    if (face.v[0] >= vertexCount || face.v[1] >= vertexCount || face.v[2] >= vertexCount) continue;
    float corner[3][3];
    for (int k = 0; k < 3; ++k) {
      // Corners are the scaled UVs at depth 0; W is dropped.
      corner[k][0] = kTextureScale * mapVerts[tf.t[k]].x;
      corner[k][1] = kTextureScale * mapVerts[tf.t[k]].y;
      corner[k][2] = 0.0f;
    }
    const float bx = corner[1][0] - corner[0][0], by = corner[1][1] - corner[0][1];
    const float cx = corner[2][0] - corner[0][0], cy = corner[2][1] - corner[0][1];
    // Twice the signed UV area; its sign is the face's winding in UV, negative for mirrored faces.
    const float area = float(double(bx) * double(cy) - double(cx) * double(by));
    if (std::fabs(area) < 1e-12f) continue;
    const Point3& p0 = mesh->verts[face.v[0]];
    const Point3 a = mesh->verts[face.v[1]] - p0, b = mesh->verts[face.v[2]] - p0;
    const Point3 spatial(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    // Faces without area in UV or in space are left out of the tree.
    if (spatial.x * spatial.x + spatial.y * spatial.y + spatial.z * spatial.z < 1e-12f) continue;
    // Mirrored faces lie in front of the others along the +z ray, so where both cover a point the mirrored wins.
    if (area < 0.0f)
      for (auto& c : corner) c[2] = kMirroredDepth;
    const float e1[3] = {bx, by, 0.0f}, e2[3] = {cx, cy, 0.0f};
    // With both edges at z = 0 the normal is (0, 0, area) in double; corners (0, 0), (1, 0), (0,
    // 1) give (0, 0, 1).
    const double n[3] = {double(e1[1]) * e2[2] - double(e1[2]) * e2[1], double(e1[2]) * e2[0] - double(e1[0]) * e2[2],
                         double(e1[0]) * e2[1] - double(e1[1]) * e2[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!std::isfinite(length) || length < 1e-12) continue;
    TexFace& out = *target.tree.newFace();
    for (int k = 0; k < 3; ++k) {
      out.p0[k] = corner[0][k];
      out.e1[k] = e1[k];
      out.e2[k] = e2[k];
      out.n[k] = n[k];
    }
    // The mesh face index lets Shade read the hit's point and normal back from the snapshot.
    out.faceIndex = f;
  }
  // True even if no face was kept; the tree is then built empty.
  return true;
}

void KeloVectorDisplBake::Shade(ShadeContext& sc) {
  // Other shade contexts are left untouched; output is written only for the renderer's own.
  if (sc.ClassID() != Class_ID(KUtils::KeloShadeContext::classIdA, KUtils::KeloShadeContext::classIdB)) return;
  if (const ULONG id = GetGBufID()) sc.SetGBufferID(int(id));
  KUtils::KeloContext& rc = *static_cast<KUtils::KeloShadeContext&>(sc).context;
  const std::shared_ptr<const Target> bake = target();
  Point3 offset;
  // Without a target the offset stays zero with these defaults, giving colour (0.5, 0.5, 0.5).
  float amount = 1.0f, shift = -0.5f;
  if (bake) {
    amount = bake->amount;
    shift = bake->shift;
    const Point3 uvw = sc.UVW(bake->channel);
    KUtils::TexFaceTree::Hit hit;
    // hit.t starts at the ray length so any face along the ray is nearer.
    hit.t = kRayLength;
    KUtils::TexFaceTree::Ray ray{};
    ray.origin[0] = double(kTextureScale * uvw.x);
    ray.origin[1] = double(kTextureScale * uvw.y);
    ray.origin[2] = double(kRayStart);
    ray.direction[2] = 1.0f;
    ray.invDirection[0] = ray.invDirection[1] = 1e18;
    ray.invDirection[2] = 1.0;
    ray.tmin = 0.0;
    ray.tmax = ray.maxDistance = kRayLength;
    ray.hit = &hit;
    if (bake->tree.intersectRay(ray)) {
      const Point3 targetPoint = bake->mesh.getPoint(hit.face->faceIndex, hit.weights);
      const Point3 targetNormal = bake->mesh.getNormal(hit.face->faceIndex, hit.weights);
      InverseBasis toTangent, toNormalFrame;
      if (rc.uvwProvider) {
        Vector basis[3];
        rc.uvwProvider->getUVWBases(rc, bake->channel, basis);
        for (Vector& axis : basis) {
          const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
          if (length > 1e-12f) axis = axis * (1.0f / length);
        }
        toTangent = InverseBasis(basis[0], basis[1], basis[2]);
        // V is negated for the normal, as the normal map reads green against V.
        toNormalFrame = InverseBasis(basis[0], -basis[1], basis[2]);
      }
      // Both the target point and the basis are in world space.
      offset = toTangent.apply(targetPoint - sc.PointTo(sc.P(), REF_WORLD));
      // Shadow rays get no target normal.
      if (rc.extraData && rc.rayKind != KUtils::RAY_SHADOW) {
        const Point3 world = sc.VectorToNoScale(sc.VectorFromNoScale(targetNormal, REF_WORLD), REF_WORLD);
        const Point3 n = toNormalFrame.apply(world);
        rc.extraData->setData(kTargetNormalDataId, Vector(n.x, n.y, n.z));
      }
    }
  }
  // A zero amount has nothing to divide by: the colour stays finite, that of no displacement.
  auto per = [amount](float value) { return amount != 0.0f ? value / amount : 0.0f; };
  // Worked: amount 2, shift -0.5 and offset (1, -1, 0.5) give (0.75, 0.25, 0.5).
  sc.out.c = Color(per(offset.x) * 0.5f + 0.5f, per(offset.y) * 0.5f + 0.5f, per(offset.z - shift));
  sc.out.t = Color(0.0f, 0.0f, 0.0f);
}
