// The ray server: finds the nearest hit of a ray among triangle meshes and the analytic primitives registered with
// it, in one traversal of an Embree scene.
#pragma once

#include <memory>
#include <vector>

#include "color.h"
#include "trace_point.h"
#include "uvw_provider.h"
#include "vector.h"

namespace KUtils {

class KeloContext;
class KeloLog;
class SurfaceShader;
class GenericPrimitive;
class InterfaceSource;

// One ray through the scene: origin, direction, the segment [tMin, tMax] searched and the nearest hit so far.
struct RayRecord {
  TracePoint origin;
  Vector dir;
  double tMin = 0.0;
  double tMax = 1e18;
  double tHit = 1e18;
  const GenericPrimitive* hitPrimitive = nullptr;
  int hitId = -1;
  // The primitive the ray starts from, which it must not hit again.
  int skipId = -1;
  // Barycentric coordinates of a triangle hit.
  float u = 0.0f, v = 0.0f;

  int hasHit() const { return hitId >= 0; }
};

// What shades the hits of a surface.
class SurfaceShader {
 public:
  virtual void shade(KeloContext& rc) = 0;
  // What the hit in rc lets through of a shadow ray, per channel in [0, 1], found without lighting the point.
  // A surface that cannot tell is opaque.
  virtual Color shadowTransparency(KeloContext&) { return Color(0.0f); }

 protected:
  ~SurfaceShader() = default;
};

// An analytic surface that intersects rays itself.
class GenericPrimitive {
 public:
  virtual ~GenericPrimitive() = default;
  // Shortens ray.tHit and records itself when it hits the ray closer than ray.tHit inside the segment; 1 on a hit.
  virtual int intersect(RayRecord& ray) const = 0;
  // Fills the context's hit data (normals, texture coordinates) for a hit it recorded.
  virtual void setIntersectionData(const RayRecord& ray, KeloContext& rc) const = 0;
  // The world-space box around the surface; 0 for a surface without bounds (an infinite plane), which the server
  // then bounds by the farthest hit distance it traces.
  virtual int getBounds(Vector& lo, Vector& hi) const {
    lo = hi = Vector();
    return 0;
  }

  int primitiveId = -1;
  SurfaceShader* shader = nullptr;
};

// A triangle mesh in world space; normals per vertex (empty: the face normals), texture coordinates by channel,
// each per vertex (a channel left empty reads zero).
struct TriangleMesh {
  std::vector<Vector> vertices;
  std::vector<Vector> normals;
  std::vector<std::vector<Vector>> uvws;  // index: the channel
  std::vector<int> faces;  // three vertex indices per triangle
  SurfaceShader* shader = nullptr;
  InterfaceSource* instance = nullptr;  // the instance its hits are shaded as (not owned); may be null
};

// Hits on triangles answer their texture coordinates through the server (the context's UVW provider).
class RayServer : public UVWProvider {
 public:
  RayServer();
  ~RayServer();

  // Adds a mesh's triangles; a triangle's primitive id is its index among the triangles added. A face with a vertex
  // index out of range or a vertex that is not finite is skipped. Call build() after.
  void addMesh(const TriangleMesh& mesh);
  // A fresh primitive id for an analytic primitive.
  int newPrimitiveId();
  // Registers an analytic primitive (not owned) under an id from newPrimitiveId; it is traced from the next build().
  void registerPrimitive(GenericPrimitive* primitive, int id);
  void clear();
  // Builds the scene of the meshes and primitives given since the last clear(); the faces skipped since then are
  // told in one line of the log.
  void build();
  // The log that build() writes to (not owned); may be null.
  void setLog(KeloLog* log) { log_ = log; }

  // The nearest hit along the ray; 1 when there is one.
  int intersect(RayRecord& ray) const;
  // Any hit inside the segment (for shadow rays), recorded in the ray as intersect records the nearest.
  int occluded(RayRecord& ray) const;
  // Fills the hit data of the ray's hit into the context and answers the shader of the hit surface.
  SurfaceShader* setIntersectionData(const RayRecord& ray, KeloContext& rc) const;

  int triangleCount() const;
  // Faces of the meshes added since the last clear() that were skipped as bad.
  int skippedFaceCount() const;

  // UVWProvider, for a triangle hit filled by setIntersectionData.
  Vector getUVW(const KeloContext& rc, int channel) const override;
  Vector getDUVW(const KeloContext& rc, int channel) const override;
  void getUVWBases(const KeloContext& rc, int channel, Vector bases[3]) const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  KeloLog* log_ = nullptr;
};

}  // namespace KUtils
