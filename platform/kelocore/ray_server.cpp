// The ray server: a bounding-volume hierarchy over triangles, plus a list of analytic primitives.
#include "kelocore/ray_server.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "kelocore/context.h"

namespace KUtils {

namespace {

struct Box {
  Vector lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  void grow(const Vector& p) {
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], p[a]);
      hi[a] = std::max(hi[a], p[a]);
    }
  }
  void grow(const Box& b) { grow(b.lo); grow(b.hi); }
  // Whether the ray enters the box within [t0, t1].
  bool hit(const Vector& o, const Vector& invDir, double t0, double t1) const {
    for (int a = 0; a < 3; ++a) {
      double ta = (double(lo[a]) - o[a]) * invDir[a];
      double tb = (double(hi[a]) - o[a]) * invDir[a];
      if (ta > tb)
        std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      if (t0 > t1)
        return false;
    }
    return true;
  }
};

struct Triangle {
  int v[3];
  int mesh;
};

struct Node {
  Box box;
  int first = 0, count = 0;  // a leaf's triangles (count > 0)
  int left = -1, right = -1;
};

constexpr int leafSize = 4;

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

}  // namespace

struct RayServer::Impl {
  // Mesh data: all vertices in one array (texture coordinates in one per channel), per-mesh shaders and instances.
  std::vector<Vector> vertices, normals;
  std::vector<std::vector<Vector>> uvws;
  std::vector<char> hasNormals;
  std::vector<SurfaceShader*> shaders;
  std::vector<InterfaceSource*> instances;
  std::vector<Triangle> triangles;
  std::vector<int> order;  // triangle indices in hierarchy order
  std::vector<Node> nodes;
  std::vector<GenericPrimitive*> primitives;
  // Analytic primitives take ids above every triangle's index.
  int nextPrimitiveId = 1 << 30;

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

  Box triangleBox(int t) const {
    Box b;
    for (int k = 0; k < 3; ++k)
      b.grow(vertices[size_t(triangles[size_t(t)].v[k])]);
    return b;
  }

  int buildNode(int first, int count) {
    Node node;
    for (int i = first; i < first + count; ++i)
      node.box.grow(triangleBox(order[size_t(i)]));
    const int index = int(nodes.size());
    nodes.push_back(node);
    if (count <= leafSize) {
      nodes[size_t(index)].first = first;
      nodes[size_t(index)].count = count;
      return index;
    }
    // Split at the median centroid along the widest axis.
    Box centroids;
    for (int i = first; i < first + count; ++i) {
      const Box b = triangleBox(order[size_t(i)]);
      centroids.grow((b.lo + b.hi) * 0.5f);
    }
    const Vector extent = centroids.hi - centroids.lo;
    const int axis = extent.x > extent.y ? (extent.x > extent.z ? 0 : 2) : (extent.y > extent.z ? 1 : 2);
    const int mid = first + count / 2;
    std::nth_element(order.begin() + first, order.begin() + mid, order.begin() + first + count, [&](int a, int b) {
      const Box ba = triangleBox(a), bb = triangleBox(b);
      return ba.lo[axis] + ba.hi[axis] < bb.lo[axis] + bb.hi[axis];
    });
    const int left = buildNode(first, mid - first);
    const int right = buildNode(mid, first + count - mid);
    nodes[size_t(index)].left = left;
    nodes[size_t(index)].right = right;
    return index;
  }

  // Moeller-Trumbore in double precision; shortens ray.tHit on a nearer hit.
  bool hitTriangle(int t, RayRecord& ray) const {
    if (t == ray.skipId)
      return false;
    const Triangle& tri = triangles[size_t(t)];
    const Vector& p0 = vertices[size_t(tri.v[0])];
    const double e1[3] = {double(vertices[size_t(tri.v[1])].x) - p0.x, double(vertices[size_t(tri.v[1])].y) - p0.y,
                          double(vertices[size_t(tri.v[1])].z) - p0.z};
    const double e2[3] = {double(vertices[size_t(tri.v[2])].x) - p0.x, double(vertices[size_t(tri.v[2])].y) - p0.y,
                          double(vertices[size_t(tri.v[2])].z) - p0.z};
    const double d[3] = {ray.dir.x, ray.dir.y, ray.dir.z};
    const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    if (std::fabs(det) < 1e-20)
      return false;
    const double inv = 1.0 / det;
    const double s[3] = {ray.origin.x - p0.x, ray.origin.y - p0.y, ray.origin.z - p0.z};
    const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
    if (u < 0.0 || u > 1.0)
      return false;
    const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
    const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
    if (v < 0.0 || u + v > 1.0)
      return false;
    const double tHit = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
    if (tHit < ray.tMin || tHit >= ray.tHit)
      return false;
    ray.tHit = tHit;
    ray.hitId = t;
    ray.hitPrimitive = nullptr;
    ray.u = float(u);
    ray.v = float(v);
    return true;
  }

  // Walks the hierarchy; with anyHit it stops at the first hit.
  bool traverse(RayRecord& ray, bool anyHit) const {
    if (nodes.empty())
      return false;
    const Vector o = ray.origin.toVector();
    const Vector invDir(1.0f / ray.dir.x, 1.0f / ray.dir.y, 1.0f / ray.dir.z);
    int stack[64];
    int top = 0;
    stack[top++] = 0;
    bool found = false;
    while (top > 0) {
      const Node& node = nodes[size_t(stack[--top])];
      if (!node.box.hit(o, invDir, ray.tMin - 1e-4, ray.tHit + 1e-4))
        continue;
      if (node.count > 0) {
        for (int i = node.first; i < node.first + node.count; ++i)
          if (hitTriangle(order[size_t(i)], ray)) {
            found = true;
            if (anyHit)
              return true;
          }
      } else if (top + 2 <= 64) {
        stack[top++] = node.left;
        stack[top++] = node.right;
      }
    }
    return found;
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
  for (size_t f = 0; f + 2 < mesh.faces.size(); f += 3) {
    const int a = mesh.faces[f], b = mesh.faces[f + 1], c = mesh.faces[f + 2];
    if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount)
      continue;
    m.triangles.push_back(Triangle{{base + a, base + b, base + c}, meshIndex});
  }
}

int RayServer::newPrimitiveId() { return impl_->nextPrimitiveId++; }

void RayServer::registerPrimitive(GenericPrimitive* primitive, int id) {
  primitive->primitiveId = id;
  impl_->primitives.push_back(primitive);
}

void RayServer::clear() { impl_ = std::make_unique<Impl>(); }

void RayServer::build() {
  Impl& m = *impl_;
  m.nodes.clear();
  m.order.resize(m.triangles.size());
  std::iota(m.order.begin(), m.order.end(), 0);
  if (!m.triangles.empty())
    m.buildNode(0, int(m.triangles.size()));
}

int RayServer::triangleCount() const { return int(impl_->triangles.size()); }

int RayServer::intersect(RayRecord& ray) const {
  bool found = impl_->traverse(ray, false);
  for (const GenericPrimitive* p : impl_->primitives)
    if (p->primitiveId != ray.skipId && p->intersect(ray)) {
      ray.hitPrimitive = p;
      ray.hitId = p->primitiveId;
      found = true;
    }
  return found ? 1 : 0;
}

int RayServer::occluded(RayRecord& ray) const {
  if (impl_->traverse(ray, true))
    return 1;
  for (const GenericPrimitive* p : impl_->primitives)
    if (p->primitiveId != ray.skipId && p->intersect(ray)) {
      ray.hitPrimitive = p;
      ray.hitId = p->primitiveId;
      return 1;
    }
  return 0;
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
    ray.hitPrimitive->setIntersectionData(ray, rc);
    shader = ray.hitPrimitive->shader;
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
