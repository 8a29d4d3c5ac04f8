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

}  // namespace

struct RayServer::Impl {
  // Mesh data: all vertices in one array, per-mesh shaders.
  std::vector<Vector> vertices, normals, uvws;
  std::vector<char> hasNormals;
  std::vector<SurfaceShader*> shaders;
  std::vector<Triangle> triangles;
  std::vector<int> order;  // triangle indices in hierarchy order
  std::vector<Node> nodes;
  std::vector<GenericPrimitive*> primitives;
  // Analytic primitives take ids above every triangle's index.
  int nextPrimitiveId = 1 << 30;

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
  if (mesh.uvws.size() == mesh.vertices.size())
    m.uvws.insert(m.uvws.end(), mesh.uvws.begin(), mesh.uvws.end());
  else
    m.uvws.resize(m.vertices.size());
  m.hasNormals.push_back(normals ? 1 : 0);
  m.shaders.push_back(mesh.shader);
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
    if (p->primitiveId != ray.skipId && p->intersect(ray))
      return 1;
  return 0;
}

SurfaceShader* RayServer::setIntersectionData(const RayRecord& ray, KeloContext& rc) const {
  rc.hit = 1;
  rc.hitDist = ray.tHit;
  rc.hitPoint = pointAlong(ray.origin, ray.dir, ray.tHit);
  rc.primitiveId = ray.hitId;
  rc.primitive = ray.hitPrimitive;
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
    rc.uvw = m.uvws[size_t(tri.v[0])] * w0 + m.uvws[size_t(tri.v[1])] * ray.u + m.uvws[size_t(tri.v[2])] * ray.v;
    shader = m.shaders[size_t(tri.mesh)];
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

}  // namespace KUtils
