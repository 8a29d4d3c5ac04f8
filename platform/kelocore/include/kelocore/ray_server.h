// The ray server: finds the nearest hit of a ray among triangle meshes and the analytic primitives registered with
// it, in one traversal of an Embree scene.
#pragma once

#include <memory>
#include <vector>

#include "color.h"
#include "primitive.h"
#include "ray_packet.h"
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
  // Gives rc, set at one of these hits without shading it (KeloContext::setHit), the host's shading context of the
  // hit, so that textures can be evaluated there; rc keeps it in its hostShading. A surface without host shading
  // leaves rc without one.
  virtual void bindShadeContext(KeloContext&) {}

 protected:
  ~SurfaceShader() = default;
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
  // Registers an analytic primitive (not owned) under an id from newPrimitiveId, with the generator that answers for
  // its hits. Registrations last until clear(): a render instance registers its primitives every frame.
  void registerPrimitive(GenericPrimitive* primitive, GeometryGenerator* owner, int id);
  void clear();
  // Forgets the registered primitives (their owners are going away) and the scene built with them; the meshes stay,
  // for the next build().
  void releasePrimitives();
  // Builds the scene of the meshes and primitives given since the last clear(); the faces skipped since then are
  // told in one line of the log.
  void build();
  // The log that build() writes to (not owned); may be null.
  void setLog(KeloLog* log) { log_ = log; }

  // The nearest hit along the ray; 1 when there is one.
  int intersect(RayRecord& ray) const;
  // Any hit inside the segment (for shadow rays), recorded in the ray as intersect records the nearest.
  int occluded(RayRecord& ray) const;
  // Traces the packet's lanes, each to its nearest hit, and fills the hit data of the lanes hit: an analytic
  // primitive writes its own lanes. Answers the number of lanes hit.
  int intersectPacket(RayPacket& rays, HitPacket& hits) const;
  // Fills the hit data of the ray's hit into the context and answers the shader of the hit surface. An analytic
  // hit takes its normal from the primitive's hit data (normalised) and its shading normal and texture coordinates
  // from the shade data.
  SurfaceShader* setIntersectionData(const RayRecord& ray, KeloContext& rc) const;

  int triangleCount() const;
  // Faces of the meshes added since the last clear() that were skipped as bad.
  int skippedFaceCount() const;

  // UVWProvider, for a triangle hit filled by setIntersectionData.
  Vector getUVW(const KeloContext& rc, int channel) const override;
  Vector getDUVW(const KeloContext& rc, int channel) const override;
  void getUVWBases(const KeloContext& rc, int channel, Vector bases[3]) const override;

 private:
  // A triangle's hit data in a lane of a hit packet: no interfaces, its face normal, its barycentric frame.
  void triangleHitData(int triangle, float u, float v, HitPacket& hits, int lane) const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
  KeloLog* log_ = nullptr;
};

}  // namespace KUtils
