// The ray server: finds the nearest hit of a ray among triangle meshes (in a bounding-volume hierarchy) and the
// analytic primitives registered with it.
#pragma once

#include <memory>
#include <vector>

#include "color.h"
#include "trace_point.h"
#include "uvw_provider.h"
#include "vector.h"

namespace KUtils {

class KeloContext;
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

  // Adds a mesh's triangles; a triangle's primitive id is its index in the order added. Call build() after.
  void addMesh(const TriangleMesh& mesh);
  // A fresh primitive id for an analytic primitive.
  int newPrimitiveId();
  // Registers an analytic primitive (not owned) under an id from newPrimitiveId.
  void registerPrimitive(GenericPrimitive* primitive, int id);
  void clear();
  void build();

  // The nearest hit along the ray; 1 when there is one.
  int intersect(RayRecord& ray) const;
  // Any hit inside the segment (for shadow rays), recorded in the ray as intersect records the nearest.
  int occluded(RayRecord& ray) const;
  // Fills the hit data of the ray's hit into the context and answers the shader of the hit surface.
  SurfaceShader* setIntersectionData(const RayRecord& ray, KeloContext& rc) const;

  int triangleCount() const;

  // UVWProvider, for a triangle hit filled by setIntersectionData.
  Vector getUVW(const KeloContext& rc, int channel) const override;
  Vector getDUVW(const KeloContext& rc, int channel) const override;
  void getUVWBases(const KeloContext& rc, int channel, Vector bases[3]) const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace KUtils
