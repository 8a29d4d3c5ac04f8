// The ray server: the meshes' triangles and the bounded analytic primitives in one Embree scene, traced with a
// context that carries the double-precision ray, so analytic primitives intersect it at full precision and the skip
// id is applied inside the traversal. Primitives without bounds are tested against every ray before it.
#include "kelocore/ray_server.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "embree_device.h"
#include "kelocore/context.h"
#include "kelocore/log.h"
#include "kelocore/shade_interfaces.h"

namespace KUtils {

namespace {

struct Triangle {
  int v[3];
  int mesh;
};

bool isFinite(const Vector& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Embree takes only rays whose origin and direction, in single precision, lie within its range, and ends the
// process on any other: a ray that a plug-in's NaN or infinity made, or one from that far out, is a miss. The
// extent must be finite too.
constexpr float kEmbreeRange = 1.844e18f;

// Compared before the narrowing, which a value beyond every float would not survive.
bool withinEmbreeRange(double x, double y, double z) {
  const double range = kEmbreeRange;
  return std::fabs(x) <= range && std::fabs(y) <= range && std::fabs(z) <= range;
}

bool isTraceable(const RayRecord& ray) {
  return withinEmbreeRange(ray.origin.x, ray.origin.y, ray.origin.z) &&
         withinEmbreeRange(ray.dir.x, ray.dir.y, ray.dir.z) && std::isfinite(ray.tMin) && std::isfinite(ray.tMax) &&
         std::isfinite(ray.tHit);
}

// The barycentric steps (along e1 and e2) of a move d in the plane of a triangle with edges e1, e2; the part of d
// off the plane is dropped. False for a degenerate triangle.
bool planeSteps(const Vector& e1, const Vector& e2, const Vector& d, double& a, double& b) {
  const double g11 = dot(e1, e1), g12 = dot(e1, e2), g22 = dot(e2, e2);
  const double det = g11 * g22 - g12 * g12;
  if (!(std::fabs(det) > 1e-30))
    return false;
  const double r1 = dot(e1, d), r2 = dot(e2, d);
  a = (g22 * r1 - g12 * r2) / det;
  b = (g11 * r2 - g12 * r1) / det;
  return true;
}

// What one trace hands to Embree's callbacks: Embree passes the context back to them, so it leads the record.
struct TraceContext {
  RTCIntersectContext embree;
  const std::vector<GenericPrimitive*>* primitives;
  unsigned triangleGeometry;
  // The ray in double precision; its tHit is the nearest hit of an analytic primitive so far.
  RayRecord* ray;
  // The hit an occlusion test found, by geometry and primitive; and the analytic hit's record.
  unsigned hitGeometry = RTC_INVALID_GEOMETRY_ID, hitPrimitive = 0;
  float hitU = 0.0f, hitV = 0.0f, hitT = 0.0f;
  RayRecord analytic;
};

TraceContext& traceContext(RTCIntersectContext* context) { return *reinterpret_cast<TraceContext*>(context); }

// A triangle hit on the primitive the ray leaves is no hit.
void skipFilter(const RTCFilterFunctionNArguments* args) {
  const TraceContext& trace = traceContext(args->context);
  for (unsigned i = 0; i < args->N; ++i)
    if (args->valid[i] && RTCHitN_geomID(args->hit, args->N, i) == trace.triangleGeometry &&
        int(RTCHitN_primID(args->hit, args->N, i)) == trace.ray->skipId)
      args->valid[i] = 0;
}

// An occlusion test also keeps the hit that ended it, for the shadow's look at that surface.
void occlusionFilter(const RTCFilterFunctionNArguments* args) {
  skipFilter(args);
  TraceContext& trace = traceContext(args->context);
  for (unsigned i = 0; i < args->N; ++i)
    if (args->valid[i]) {
      trace.hitGeometry = RTCHitN_geomID(args->hit, args->N, i);
      trace.hitPrimitive = RTCHitN_primID(args->hit, args->N, i);
      trace.hitU = RTCHitN_u(args->hit, args->N, i);
      trace.hitV = RTCHitN_v(args->hit, args->N, i);
      trace.hitT = RTCRayN_tfar(args->ray, args->N, i);
      return;
    }
}

// An analytic primitive's own intersection of the double-precision ray up to tfar; true and its hit in `hit` when
// it hits nearer. The primitive the ray leaves is no hit.
bool probePrimitive(const GenericPrimitive* primitive, const RayRecord& ray, double tfar, RayRecord& hit) {
  if (primitive->primitiveId == ray.skipId)
    return false;
  RayRecord probe = ray;
  probe.tHit = tfar;
  if (!primitive->intersect(probe) || !(probe.tHit < tfar))
    return false;
  probe.hitPrimitive = primitive;
  probe.hitId = primitive->primitiveId;
  hit = probe;
  return true;
}

// The same for a primitive of Embree's, up to the nearest hit so far; its hit goes to trace.analytic.
bool intersectAnalytic(TraceContext& trace, unsigned primID, float tfar) {
  return probePrimitive((*trace.primitives)[primID], *trace.ray, std::min(trace.ray->tHit, double(tfar)),
                        trace.analytic);
}

void boundPrimitive(const RTCBoundsFunctionArguments* args) {
  const auto& primitives = *static_cast<const std::vector<GenericPrimitive*>*>(args->geometryUserPtr);
  Vector lo, hi;
  primitives[args->primID]->getBounds(lo, hi);  // finite: build() gave Embree only such primitives
  RTCBounds& b = *args->bounds_o;
  b.lower_x = lo.x;
  b.lower_y = lo.y;
  b.lower_z = lo.z;
  b.upper_x = hi.x;
  b.upper_y = hi.y;
  b.upper_z = hi.z;
}

void intersectPrimitive(const RTCIntersectFunctionNArguments* args) {
  if (args->N != 1 || !args->valid[0])
    return;
  TraceContext& trace = traceContext(args->context);
  RTCRayHit& rayhit = *reinterpret_cast<RTCRayHit*>(args->rayhit);
  if (!intersectAnalytic(trace, args->primID, rayhit.ray.tfar))
    return;
  trace.ray->tHit = trace.analytic.tHit;
  rayhit.ray.tfar = float(trace.analytic.tHit);
  rayhit.hit.geomID = args->geomID;
  rayhit.hit.primID = args->primID;
  rayhit.hit.u = trace.analytic.u;
  rayhit.hit.v = trace.analytic.v;
  rayhit.hit.Ng_x = rayhit.hit.Ng_y = rayhit.hit.Ng_z = 0.0f;
  rayhit.hit.instID[0] = args->context->instID[0];
}

void occludedPrimitive(const RTCOccludedFunctionNArguments* args) {
  if (args->N != 1 || !args->valid[0])
    return;
  TraceContext& trace = traceContext(args->context);
  RTCRay& ray = *reinterpret_cast<RTCRay*>(args->ray);
  if (!intersectAnalytic(trace, args->primID, ray.tfar))
    return;
  trace.hitGeometry = args->geomID;
  trace.hitPrimitive = args->primID;
  ray.tfar = -std::numeric_limits<float>::infinity();
}

}  // namespace

struct RayServer::Impl {
  // Mesh data: all vertices in one array (texture coordinates in one per channel), per-mesh shaders and instances.
  std::vector<Vector> vertices, normals;
  std::vector<std::vector<Vector>> uvws;
  std::vector<char> hasNormals;
  std::vector<SurfaceShader*> shaders;
  std::vector<InterfaceSource*> instances;
  std::vector<Triangle> triangles;
  std::vector<GenericPrimitive*> primitives;
  // What build() made of them: the bounded ones go to Embree; a surface without bounds (a plane) would fill every
  // node of Embree's hierarchy, so every ray tests it first, outside the traversal.
  std::vector<GenericPrimitive*> bounded, unbounded;
  int skippedFaces = 0;
  // Analytic primitives take ids above every triangle's index.
  int nextPrimitiveId = 1 << 30;

  // Null while nothing is built or there is nothing to trace.
  EmbreeScene scene;
  unsigned triangleGeometry = RTC_INVALID_GEOMETRY_ID;
  unsigned primitiveGeometry = RTC_INVALID_GEOMETRY_ID;

  // The triangle of a context's hit, or null when the hit is not on one of the triangles.
  const Triangle* triangleOfHit(const KeloContext& rc) const {
    if (rc.primitive || rc.primitiveId < 0 || rc.primitiveId >= int(triangles.size()))
      return nullptr;
    return &triangles[size_t(rc.primitiveId)];
  }

  bool hasChannel(int channel) const { return channel >= 0 && channel < int(uvws.size()); }

  // A corner's texture coordinates in a channel the server has.
  const Vector& uvwOf(int channel, const Triangle& tri, int corner) const {
    return uvws[size_t(channel)][size_t(tri.v[corner])];
  }

  void attachTriangles(RTCDevice device) {
    RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    rtcSetGeometryBuildQuality(geometry, RTC_BUILD_QUALITY_MEDIUM);
    // Embree reads vertices with wide loads: its own buffers are padded for them, ours are not. Vertices no face
    // uses are written as zero, so that nothing that is not finite reaches it.
    auto* corners = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0,
                                                                RTC_FORMAT_FLOAT3, 3 * sizeof(float), vertices.size()));
    auto* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0,
                                                                   RTC_FORMAT_UINT3, 3 * sizeof(unsigned),
                                                                   triangles.size()));
    if (corners && indices) {
      for (size_t i = 0; i < vertices.size(); ++i) {
        const Vector p = isFinite(vertices[i]) ? vertices[i] : Vector();
        corners[3 * i] = p.x;
        corners[3 * i + 1] = p.y;
        corners[3 * i + 2] = p.z;
      }
      for (size_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k)
          indices[3 * t + size_t(k)] = unsigned(triangles[t].v[k]);
    }
    rtcCommitGeometry(geometry);
    triangleGeometry = rtcAttachGeometry(scene.get(), geometry);
    rtcReleaseGeometry(geometry);
  }

  // One user geometry holds every bounded primitive: Embree's primitive id is the index in the list.
  void attachPrimitives(RTCDevice device) {
    RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_USER);
    rtcSetGeometryUserPrimitiveCount(geometry, unsigned(bounded.size()));
    rtcSetGeometryUserData(geometry, &bounded);
    rtcSetGeometryBoundsFunction(geometry, boundPrimitive, nullptr);
    rtcSetGeometryIntersectFunction(geometry, intersectPrimitive);
    rtcSetGeometryOccludedFunction(geometry, occludedPrimitive);
    rtcCommitGeometry(geometry);
    primitiveGeometry = rtcAttachGeometry(scene.get(), geometry);
    rtcReleaseGeometry(geometry);
  }

  TraceContext startTrace(RayRecord& ray, RTCFilterFunctionN filter) const {
    TraceContext trace;
    rtcInitIntersectContext(&trace.embree);
    trace.embree.filter = filter;
    trace.primitives = &bounded;
    trace.triangleGeometry = triangleGeometry;
    trace.ray = &ray;
    return trace;
  }

  // The ray as Embree takes it: the origin narrowed to single precision (the offset rule for secondary rays leaves
  // far more room than that rounding), the segment up to the nearest hit so far.
  static void toEmbree(const RayRecord& ray, RTCRay& out) {
    out.org_x = float(ray.origin.x);
    out.org_y = float(ray.origin.y);
    out.org_z = float(ray.origin.z);
    out.dir_x = ray.dir.x;
    out.dir_y = ray.dir.y;
    out.dir_z = ray.dir.z;
    out.tnear = float(std::max(ray.tMin, 0.0));
    out.tfar = float(std::min(ray.tHit, ray.tMax));
    out.time = 0.0f;
    out.mask = ~0u;
    out.id = 0;
    out.flags = 0;
  }

  // The nearest hit of the unbounded primitives inside the ray's segment and before its nearest hit so far,
  // recorded in the ray; true when there is one. With `any`, the first hit found.
  bool intersectUnbounded(RayRecord& ray, bool any) const {
    bool found = false;
    for (const GenericPrimitive* primitive : unbounded)
      if (probePrimitive(primitive, ray, std::min(ray.tHit, ray.tMax), ray)) {
        found = true;
        if (any)
          break;
      }
    return found;
  }

  // Records a hit Embree found in the ray.
  void recordHit(RayRecord& ray, unsigned geometry, unsigned primitive, float t, float u, float v,
                 const TraceContext& trace) const {
    if (geometry == primitiveGeometry) {
      ray.tHit = trace.analytic.tHit;
      ray.hitPrimitive = trace.analytic.hitPrimitive;
      ray.hitId = trace.analytic.hitId;
      ray.u = trace.analytic.u;
      ray.v = trace.analytic.v;
      return;
    }
    ray.tHit = t;
    ray.hitPrimitive = nullptr;
    ray.hitId = int(primitive);
    ray.u = u;
    ray.v = v;
  }
};

RayServer::RayServer() : impl_(std::make_unique<Impl>()) {}
RayServer::~RayServer() = default;

void RayServer::addMesh(const TriangleMesh& mesh) {
  Impl& m = *impl_;
  const int base = int(m.vertices.size());
  const int meshIndex = int(m.shaders.size());
  const bool normals = mesh.normals.size() == mesh.vertices.size();
  m.vertices.insert(m.vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
  if (normals)
    m.normals.insert(m.normals.end(), mesh.normals.begin(), mesh.normals.end());
  else
    m.normals.resize(m.vertices.size());
  // Every channel keeps one entry per vertex: zeros where a mesh lacks the channel.
  m.uvws.resize(std::max(m.uvws.size(), mesh.uvws.size()));
  for (size_t channel = 0; channel < m.uvws.size(); ++channel) {
    std::vector<Vector>& uvws = m.uvws[channel];
    uvws.resize(size_t(base));
    if (channel < mesh.uvws.size() && mesh.uvws[channel].size() == mesh.vertices.size())
      uvws.insert(uvws.end(), mesh.uvws[channel].begin(), mesh.uvws[channel].end());
    else
      uvws.resize(m.vertices.size());
  }
  m.hasNormals.push_back(normals ? 1 : 0);
  m.shaders.push_back(mesh.shader);
  m.instances.push_back(mesh.instance);
  const int vertexCount = int(mesh.vertices.size());
  const auto usable = [&](int index) {
    return index >= 0 && index < vertexCount && isFinite(mesh.vertices[size_t(index)]);
  };
  for (size_t f = 0; f + 2 < mesh.faces.size(); f += 3) {
    const int a = mesh.faces[f], b = mesh.faces[f + 1], c = mesh.faces[f + 2];
    if (!usable(a) || !usable(b) || !usable(c)) {
      ++m.skippedFaces;
      continue;
    }
    m.triangles.push_back(Triangle{{base + a, base + b, base + c}, meshIndex});
  }
}

int RayServer::newPrimitiveId() { return impl_->nextPrimitiveId++; }

void RayServer::registerPrimitive(GenericPrimitive* primitive, GeometryGenerator* owner, int id) {
  primitive->owner = owner;
  primitive->primitiveId = id;
  impl_->primitives.push_back(primitive);
}

void RayServer::clear() { impl_ = std::make_unique<Impl>(); }

void RayServer::releasePrimitives() {
  Impl& m = *impl_;
  m.scene.reset();
  m.triangleGeometry = m.primitiveGeometry = RTC_INVALID_GEOMETRY_ID;
  m.primitives.clear();
  m.bounded.clear();
  m.unbounded.clear();
}

void RayServer::build() {
  Impl& m = *impl_;
  m.scene.reset();
  m.triangleGeometry = m.primitiveGeometry = RTC_INVALID_GEOMETRY_ID;
  m.bounded.clear();
  m.unbounded.clear();
  for (GenericPrimitive* primitive : m.primitives) {
    Vector lo, hi;
    const bool hasBounds = primitive->getBounds(lo, hi) && isFinite(lo) && isFinite(hi);
    (hasBounds ? m.bounded : m.unbounded).push_back(primitive);
  }
  if (m.skippedFaces > 0 && log_)
    log_->print("Ray server: %d faces skipped for a vertex index out of range or a vertex that is not a finite number",
                m.skippedFaces);
  // An empty scene is not handed to Embree at all: every ray misses.
  if (m.triangles.empty() && m.bounded.empty())
    return;
  RTCDevice device = embreeDevice();
  if (!device)
    return;
  m.scene.reset(rtcNewScene(device));
  if (!m.scene)
    return;
  // The skip id and the occluder's record need a filter per trace; a single frame's scene is built once at the
  // builder's standard quality.
  rtcSetSceneFlags(m.scene.get(), RTC_SCENE_FLAG_CONTEXT_FILTER_FUNCTION);
  rtcSetSceneBuildQuality(m.scene.get(), RTC_BUILD_QUALITY_MEDIUM);
  if (!m.triangles.empty())
    m.attachTriangles(device);
  if (!m.bounded.empty())
    m.attachPrimitives(device);
  rtcCommitScene(m.scene.get());
}

void RayServer::triangleHitData(int triangle, float u, float v, HitPacket& hits, int lane) const {
  const Impl& m = *impl_;
  const Triangle& tri = m.triangles[size_t(triangle)];
  const Vector& p0 = m.vertices[size_t(tri.v[0])];
  const Vector& p1 = m.vertices[size_t(tri.v[1])];
  const Vector& p2 = m.vertices[size_t(tri.v[2])];
  hits.primitive[lane] = nullptr;
  hits.shadeable[lane] = nullptr;
  hits.shadeInstance[lane] = nullptr;
  hits.shadeData[lane] = nullptr;
  hits.surfaceProperties[lane] = nullptr;
  hits.faceIndex[lane] = triangle;
  const Vector n = cross(p1 - p0, p2 - p0);
  hits.normal.set(lane, n);
  hits.geomNormal.set(lane, n);
  hits.bary.set(lane, Vector(1.0f - u - v, u, v));
  hits.frameOrigin.set(lane, p0);
  hits.frameU.set(lane, p1 - p0);
  hits.frameV.set(lane, p2 - p0);
}

int RayServer::triangleCount() const { return int(impl_->triangles.size()); }

int RayServer::skippedFaceCount() const { return impl_->skippedFaces; }

int RayServer::intersect(RayRecord& ray) const {
  const Impl& m = *impl_;
  if (!isTraceable(ray))
    return 0;
  const int unboundedHit = m.intersectUnbounded(ray, false) ? 1 : 0;
  if (!m.scene)
    return unboundedHit;
  TraceContext trace = m.startTrace(ray, ray.skipId >= 0 ? skipFilter : nullptr);
  RTCRayHit rayhit;
  Impl::toEmbree(ray, rayhit.ray);
  rayhit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
  rayhit.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
  const double tHit = ray.tHit;
  rtcIntersect1(m.scene.get(), &trace.embree, &rayhit);
  if (rayhit.hit.geomID == RTC_INVALID_GEOMETRY_ID) {
    ray.tHit = tHit;
    return unboundedHit;
  }
  m.recordHit(ray, rayhit.hit.geomID, rayhit.hit.primID, rayhit.ray.tfar, rayhit.hit.u, rayhit.hit.v, trace);
  return 1;
}

int RayServer::occluded(RayRecord& ray) const {
  const Impl& m = *impl_;
  if (!isTraceable(ray))
    return 0;
  if (m.intersectUnbounded(ray, true))
    return 1;
  if (!m.scene)
    return 0;
  TraceContext trace = m.startTrace(ray, occlusionFilter);
  RTCRay embreeRay;
  Impl::toEmbree(ray, embreeRay);
  rtcOccluded1(m.scene.get(), &trace.embree, &embreeRay);
  if (embreeRay.tfar >= 0.0f || trace.hitGeometry == RTC_INVALID_GEOMETRY_ID)
    return 0;
  m.recordHit(ray, trace.hitGeometry, trace.hitPrimitive, trace.hitT, trace.hitU, trace.hitV, trace);
  return 1;
}

SurfaceShader* RayServer::setIntersectionData(const RayRecord& ray, KeloContext& rc) const {
  rc.hit = 1;
  rc.hitDist = ray.tHit;
  rc.hitPoint = pointAlong(ray.origin, ray.dir, ray.tHit);
  rc.primitiveId = ray.hitId;
  rc.primitive = ray.hitPrimitive;
  rc.hitU = ray.u;
  rc.hitV = ray.v;
  rc.uvwProvider = nullptr;
  rc.instance = nullptr;
  SurfaceShader* shader = nullptr;
  if (ray.hitPrimitive) {
    HitRecord hit;
    hit.primitive = ray.hitPrimitive;
    hit.hitId = ray.hitId;
    hit.distance = ray.tHit;
    hit.point = rc.hitPoint;
    hit.shadeable = ray.hitPrimitive->getShadeable();
    hit.shadeInstance = ray.hitPrimitive->getShadeInstance();
    hit.shadeData = ray.hitPrimitive->getShadeData();
    hit.surfaceProperties = ray.hitPrimitive->getSurfaceProperties();
    ray.hitPrimitive->setIntersectionData(ray, hit);
    rc.hitPoint = hit.point;
    rc.geomNormal = normalize(hit.geomNormal);
    rc.instance = hit.shadeInstance;
    if (hit.shadeData) {
      rc.uvwProvider = hit.shadeData;
      rc.normal = hit.shadeData->getNormal();
      rc.uvw = hit.shadeData->getUVW(rc, 1);
    } else {
      rc.normal = rc.geomNormal;
      rc.uvw = Vector();
    }
    shader = hit.shadeable;
  } else {
    const Impl& m = *impl_;
    const Triangle& tri = m.triangles[size_t(ray.hitId)];
    const Vector& p0 = m.vertices[size_t(tri.v[0])];
    const Vector& p1 = m.vertices[size_t(tri.v[1])];
    const Vector& p2 = m.vertices[size_t(tri.v[2])];
    rc.geomNormal = normalize(cross(p1 - p0, p2 - p0));
    const float w0 = 1.0f - ray.u - ray.v;
    if (m.hasNormals[size_t(tri.mesh)]) {
      const Vector n = m.normals[size_t(tri.v[0])] * w0 + m.normals[size_t(tri.v[1])] * ray.u +
                       m.normals[size_t(tri.v[2])] * ray.v;
      rc.normal = n.lengthSqr() > 0.0f ? normalize(n) : rc.geomNormal;
    } else {
      rc.normal = rc.geomNormal;
    }
    rc.uvwProvider = this;
    rc.uvw = getUVW(rc, 1);
    shader = m.shaders[size_t(tri.mesh)];
    rc.instance = m.instances[size_t(tri.mesh)];
  }
  rc.diffuseNormal = rc.normal;
  rc.hitSide = dot(ray.dir, rc.geomNormal) > 0.0f ? 1 : 0;
  // Differentials of the hit position on the tangent plane.
  if (rc.hasRayDerivs) {
    const float dn = dot(ray.dir, rc.geomNormal);
    const Vector vx = rc.dOdx + rc.dDdx * float(ray.tHit);
    const Vector vy = rc.dOdy + rc.dDdy * float(ray.tHit);
    if (std::fabs(dn) > 1e-8f) {
      rc.dPdx = vx - ray.dir * (dot(vx, rc.geomNormal) / dn);
      rc.dPdy = vy - ray.dir * (dot(vy, rc.geomNormal) / dn);
    } else {
      rc.dPdx = vx;
      rc.dPdy = vy;
    }
  } else {
    rc.dPdx = rc.dPdy = Vector();
  }
  return shader;
}

Vector RayServer::getUVW(const KeloContext& rc, int channel) const {
  const Impl& m = *impl_;
  const Triangle* tri = m.triangleOfHit(rc);
  if (!tri || !m.hasChannel(channel))
    return Vector();
  return m.uvwOf(channel, *tri, 0) * (1.0f - rc.hitU - rc.hitV) + m.uvwOf(channel, *tri, 1) * rc.hitU +
         m.uvwOf(channel, *tri, 2) * rc.hitV;
}

Vector RayServer::getDUVW(const KeloContext& rc, int channel) const {
  const Impl& m = *impl_;
  const Triangle* tri = m.triangleOfHit(rc);
  if (!tri || !m.hasChannel(channel) || !rc.hasRayDerivs)
    return Vector();
  const Vector& p0 = m.vertices[size_t(tri->v[0])];
  const Vector e1 = m.vertices[size_t(tri->v[1])] - p0, e2 = m.vertices[size_t(tri->v[2])] - p0;
  const Vector& t0 = m.uvwOf(channel, *tri, 0);
  const Vector d1 = m.uvwOf(channel, *tri, 1) - t0, d2 = m.uvwOf(channel, *tri, 2) - t0;
  double ax = 0.0, bx = 0.0, ay = 0.0, by = 0.0;
  if (!planeSteps(e1, e2, rc.dPdx, ax, bx) || !planeSteps(e1, e2, rc.dPdy, ay, by))
    return Vector();
  const Vector dx = d1 * float(ax) + d2 * float(bx), dy = d1 * float(ay) + d2 * float(by);
  return Vector(std::max(std::fabs(dx.x), std::fabs(dy.x)), std::max(std::fabs(dx.y), std::fabs(dy.y)),
                std::max(std::fabs(dx.z), std::fabs(dy.z)));
}

void RayServer::getUVWBases(const KeloContext& rc, int channel, Vector bases[3]) const {
  const Impl& m = *impl_;
  bases[0] = bases[1] = Vector();
  bases[2] = rc.normal;
  const Triangle* tri = m.triangleOfHit(rc);
  if (!tri || !m.hasChannel(channel))
    return;
  const Vector& p0 = m.vertices[size_t(tri->v[0])];
  const Vector e1 = m.vertices[size_t(tri->v[1])] - p0, e2 = m.vertices[size_t(tri->v[2])] - p0;
  const Vector& t0 = m.uvwOf(channel, *tri, 0);
  const Vector d1 = m.uvwOf(channel, *tri, 1) - t0, d2 = m.uvwOf(channel, *tri, 2) - t0;
  // Solve e1 = d1.u U + d1.v V and e2 = d2.u U + d2.v V for the directions U and V of growing u and v.
  const double det = double(d1.x) * d2.y - double(d2.x) * d1.y;
  if (!(std::fabs(det) > 1e-20))
    return;
  bases[0] = (e1 * d2.y - e2 * d1.y) * float(1.0 / det);
  bases[1] = (e2 * d1.x - e1 * d2.x) * float(1.0 / det);
}

}  // namespace KUtils
