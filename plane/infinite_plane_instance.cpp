// The plane's render instance.
#include "plane/infinite_plane_instance.h"

#include <algorithm>
#include <cmath>

#include "host/node.h"

namespace KUtils {

namespace {

// Copies a host point into the core's vector type, one component at a time; toPoint3 below does
// the reverse.
Vector toVector(const Point3& p) { return Vector(p.x, p.y, p.z); }

Point3 toPoint3(const Vector& v) { return Point3(v.x, v.y, v.z); }

// The core's change of space as a host transform, its offset narrowed to single precision.
Matrix3 toMatrix3(const SpaceTransform& t) {
  return Matrix3(toPoint3(t.m[0]), toPoint3(t.m[1]), toPoint3(t.m[2]), toPoint3(t.offset.toVector()));
}

// Used in frameBegin on each row and the offset of the inverse, to find a node transform that
// cannot be inverted.
bool finite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A world point through a world-to-object transform, in double precision.
Vector pointToObjectExact(const Transform& inverse, const TracePoint& p) {
  // The hit point is double, so each sum is worked out in double and narrowed only at the end.
  // This keeps digits for hits far from the world origin. Each m[k] is a row, and the point is
  // multiplied as a row vector.
  const Matrix& m = inverse.m;
  return Vector(float(p.x * m[0].x + p.y * m[1].x + p.z * m[2].x + inverse.offset.x),
                float(p.x * m[0].y + p.y * m[1].y + p.z * m[2].y + inverse.offset.y),
                float(p.x * m[0].z + p.y * m[1].z + p.z * m[2].z + inverse.offset.z));
}

}  // namespace

// The four helper members only keep a reference to this instance, so they can be built before init
// runs.
InfinitePlaneInstance::InfinitePlaneInstance(KRenderObject* object, INode* node, KeloCore* core, int renderId)
    : shadeable_(*this), shadeData_(*this), shadeInstance_(*this), geometry_(*this) {
  init(object, node, core, renderId);
}

void InfinitePlaneInstance::frameBegin(TimeValue t, KeloCore* core) {
  KRenderInstance::frameBegin(t, core);
  // Without a node the plane stays at the world origin with no rotation or scale.
  objToWorld = inode ? inode->GetObjTMAfterWSM(t) : Matrix3();
  if (core) {
    // Points are row vectors: camera to world by the core's camera-to-world, then to object by the
    // inverse placement. objToCam composes the two the other way round. The core's transforms lose
    // their double offset in toMatrix3.
    camToObj = toMatrix3(core->getCameraToWorld()) * Inverse(objToWorld);
    objToCam = objToWorld * toMatrix3(core->getWorldToCamera());
  }
  // The node's axis rows and translation become the core-side transform. Its rows 0, 1 and 2 are
  // read elsewhere as the plane's X axis, Y axis and normal, and its offset as its pivot.
  planeTransform_ = Transform(Matrix(toVector(objToWorld.GetRow(0)), toVector(objToWorld.GetRow(1)),
                                     toVector(objToWorld.GetRow(2))),
                              toVector(objToWorld.GetTrans()));
  inverse_ = inverse(planeTransform_);
  // A node scaled to nothing along any axis, such as by (1, 1, 0), gives an inverse with
  // non-finite entries. compileGeometry then leaves the plane out.
  singular_ = !(finite(inverse_.m[0]) && finite(inverse_.m[1]) && finite(inverse_.m[2]) && finite(inverse_.offset));
  // The instance's mesh is the empty member mesh; the renderer reaches the plane through its
  // primitive alone.
  mesh = &mesh_;
}

void InfinitePlaneInstance::compileGeometry(KeloCore* core) {
  if (!core)
    return;
  // The warning is written only when the core has a log; without one the plane is left out
  // silently.
  if (singular_) {
    if (KeloLog* log = core->getLog())
      log->warning(1, 0, "Infinite plane \"%s\" is scaled to nothing and is not rendered",
                   inode ? inode->GetName() : "");
    return;
  }
  // The normal is row 2 as it stands, not normalised, so a node scaled by (1, 1, 3) gives a normal
  // of length 3.
  primitive_.point = planeTransform_.offset;
  primitive_.normal = planeTransform_.m[2];
  RayServer& server = core->getRayServer();
  // primitive_ and geometry_ are members, so the pointers handed to the server stay valid as long
  // as the instance lives.
  server.registerPrimitive(&primitive_, &geometry_, server.newPrimitiveId());
}

void InfinitePlaneInstance::surfaceCoordinates(const Vector& world, float& u, float& v) const {
  // transformPoint includes the inverse's offset. Object z is dropped because a point on the plane
  // has object z near 0.
  const Vector p = inverse_.transformPoint(world);
  u = p.x;
  v = p.y;
}

// Hit data.

void InfinitePlaneInstance::PlaneGeometry::setIntersectionData(const RayRecord& ray, HitRecord& hit) const {
  // The static_cast counts on the server handing this generator only rays whose hit primitive is
  // primitive_.
  const auto* primitive = static_cast<const PlanePrimitive*>(ray.hitPrimitive);
  hit.primitive = ray.hitPrimitive;
  hit.shadeable = getShadeable();
  hit.shadeInstance = getShadeInstance();
  hit.shadeData = getShadeData();
  hit.surfaceProperties = getSurfaceProperties();
  hit.hitId = ray.hitId;
  hit.distance = ray.tHit;
  hit.point = pointAlong(ray.origin, ray.dir, ray.tHit);
  // Both normals are the unnormalised primitive normal. The unit normal comes from
  // PlaneShadeData::getNormal instead.
  hit.normal = hit.geomNormal = primitive->normal;
  hit.faceIndex = 0;
  float u, v;
  plane_.surfaceCoordinates(hit.point.toVector(), u, v);
  // bary holds surface coordinates, not barycentrics: y is u and z is v, so frameOrigin + u·frameU
  // + v·frameV rebuilds the hit point. For a plane rotated and moved to (10, 20, 30), the world
  // point (10, 120, 30) gives u = 100 and v = 0.
  hit.bary = Vector(1.0f - u - v, u, v);
  hit.frameOrigin = primitive->point;
  hit.frameU = plane_.planeTransform_.m[0];
  hit.frameV = plane_.planeTransform_.m[1];
}

void InfinitePlaneInstance::PlaneGeometry::setIntersectionDataPacket(const RayPacket& rays, HitPacket& hits,
                                                                    const PacketLane* lanes, int count) const {
  // The list is taken in runs of consecutive lanes (usually one run), each written component by component in
  // vector registers. Lanes outside the packet are skipped.
  count = std::clamp(count, 0, packetLanes);
  // The lanes are split into runs of consecutive numbers. For example, lanes {2, 3, 4, 9} become a
  // run of 3 starting at lane 2 and a run of 1 starting at lane 9.
  for (int i = 0; i < count;) {
    const int first = lanes[i];
    int run = 1;
    while (i + run < count && lanes[i + run] == first + run)
      ++run;
    // A run starting at or past packetLanes is dropped. A run that reaches past the last lane is
    // cut short at it.
    if (first < packetLanes)
      fillRun(rays, hits, first, std::min(run, packetLanes - first));
    i += run;
  }
}

void InfinitePlaneInstance::PlaneGeometry::fillRun(const RayPacket& rays, HitPacket& hits, int first,
                                                   int count) const {
  // The generator's one primitive is the hit primitive of every lane it is handed.
  const PlanePrimitive& primitive = plane_.primitive_;
  const Transform& tm = plane_.planeTransform_;
  const Transform& inv = plane_.inverse_;
  Shadeable* shadeable = getShadeable();
  KeloShadeInstance* shadeInstance = getShadeInstance();
  KeloShadeData* shadeData = getShadeData();
  SurfaceProperties* surfaceProperties = getSurfaceProperties();
  // Each pointer field is the same in every lane of the run, so whole slices are filled at once.
  std::fill_n(hits.primitive + first, count, &primitive);
  std::fill_n(hits.shadeable + first, count, shadeable);
  std::fill_n(hits.shadeInstance + first, count, shadeInstance);
  std::fill_n(hits.shadeData + first, count, shadeData);
  std::fill_n(hits.surfaceProperties + first, count, surfaceProperties);
  std::fill_n(hits.faceIndex + first, count, 0);
  // These five vectors are the same for every hit on the plane, so each component is filled across
  // the run.
  const Vector fixed[5] = {primitive.normal, primitive.normal, primitive.point, tm.m[0], tm.m[1]};
  LaneVectors* fixedOut[5] = {&hits.normal, &hits.geomNormal, &hits.frameOrigin, &hits.frameU, &hits.frameV};
  for (int k = 0; k < 5; ++k) {
    std::fill_n(fixedOut[k]->x + first, count, fixed[k].x);
    std::fill_n(fixedOut[k]->y + first, count, fixed[k].y);
    std::fill_n(fixedOut[k]->z + first, count, fixed[k].z);
  }
  // The __restrict qualifiers let the compiler treat the input and output arrays as
  // non-overlapping in the loop below.
  const float* __restrict ox = rays.origin.x + first;
  const float* __restrict oy = rays.origin.y + first;
  const float* __restrict oz = rays.origin.z + first;
  const float* __restrict dx = rays.dir.x + first;
  const float* __restrict dy = rays.dir.y + first;
  const float* __restrict dz = rays.dir.z + first;
  const float* __restrict ts = rays.tHit + first;
  float* __restrict px = hits.point.x + first;
  float* __restrict py = hits.point.y + first;
  float* __restrict pz = hits.point.z + first;
  float* __restrict b0 = hits.bary.x + first;
  float* __restrict b1 = hits.bary.y + first;
  float* __restrict b2 = hits.bary.z + first;
  // Only the x and y columns of the inverse are loaded, because w is never written. The loop does
  // the same sum as surfaceCoordinates, in single precision.
  const float ux = inv.m[0].x, uy = inv.m[1].x, uz = inv.m[2].x, uo = inv.offset.x;
  const float vx = inv.m[0].y, vy = inv.m[1].y, vz = inv.m[2].y, vo = inv.offset.y;
  for (int i = 0; i < count; ++i) {
    const float x = ox[i] + dx[i] * ts[i], y = oy[i] + dy[i] * ts[i], z = oz[i] + dz[i] * ts[i];
    px[i] = x;
    py[i] = y;
    pz[i] = z;
    const float u = x * ux + y * uy + z * uz + uo;
    const float v = x * vx + y * vy + z * vz + vo;
    b0[i] = 1.0f - u - v;
    b1[i] = u;
    b2[i] = v;
  }
}

// Shade data.

InfinitePlaneInstance::PlaneShadeData::PlaneShadeData(InfinitePlaneInstance& plane)
    : plane_(plane), defaultPart_(plane.renderId_, plane.gbufferId_) {
  // Registering the default part lets findInterface return it, carrying the render id and gbuffer
  // id.
  addInterface(&defaultPart_, false);
}

Vector InfinitePlaneInstance::PlaneShadeData::getUVW(const KeloContext& rc, int) const {
  // The hit point goes to object space in double, then down to texture scale. An object point
  // (100, 0, 0) gives uvw (1, 0, 0).
  return pointToObjectExact(plane_.inverse_, rc.hitPoint) * planeTextureScale;
}

void InfinitePlaneInstance::PlaneShadeData::getUVWDerivs(const KeloContext& rc, Vector derivs[2]) const {
  // transformVector leaves the offset out, as differentials need. With a node scaled by 2 and X
  // along world Y, dPdx (0, 4, 0) becomes object (2, 0, 0) and then 0.02.
  derivs[0] = plane_.inverse_.transformVector(rc.dPdx) * planeTextureScale;
  derivs[1] = plane_.inverse_.transformVector(rc.dPdy) * planeTextureScale;
}

void InfinitePlaneInstance::PlaneShadeData::getTextureBases(Vector bases[3]) const {
  // The axes are normalised, so a node scaled by 2 still answers unit bases along its rotated
  // axes.
  for (int i = 0; i < 3; ++i)
    bases[i] = normalize(plane_.planeTransform_.m[i]);
}

// Normalised, so a node scaled by (1, 1, 3) answers (0, 0, 1) while the hit normal has length 3.
Vector InfinitePlaneInstance::PlaneShadeData::getNormal() const { return normalize(plane_.planeTransform_.m[2]); }

// Shade instance.

InfinitePlaneInstance::PlaneShadeInstance::PlaneShadeInstance(const InfinitePlaneInstance& plane)
    : objectPart_(plane) {
  addInterface(&defaultPart_, false);
  // The object part answers conversions between world and the plane's object space.
  addInterface(&objectPart_, false);
}

// The world-to-object conversions below use inverse_ and the object-to-world ones use
// planeTransform_. The vector forms drop the offset.
Vector InfinitePlaneInstance::PlaneObjectSpace::vectorToObject(const KeloContext&, const Vector& v) const {
  return plane_.inverse_.transformVector(v);
}
Vector InfinitePlaneInstance::PlaneObjectSpace::pointToObject(const KeloContext&, const Vector& p) const {
  return plane_.inverse_.transformPoint(p);
}
Vector InfinitePlaneInstance::PlaneObjectSpace::vectorToWorld(const KeloContext&, const Vector& v) const {
  return plane_.planeTransform_.transformVector(v);
}
Vector InfinitePlaneInstance::PlaneObjectSpace::pointToWorld(const KeloContext&, const Vector& p) const {
  return plane_.planeTransform_.transformPoint(p);
}

}  // namespace KUtils
