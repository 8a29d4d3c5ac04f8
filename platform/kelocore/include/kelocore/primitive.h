// Analytic geometry for the ray server. A geometry generator (a render instance's part) owns primitives and answers
// the hit data and the shading parts of their hits; a primitive intersects rays itself and hands everything else to
// its generator, which the ray server binds to it when it registers the primitive.
#pragma once

#include <cstdint>

#include "ray_packet.h"
#include "resource.h"
#include "trace_point.h"
#include "vector.h"

namespace KUtils {

struct RayRecord;

// The hit data of one ray, in the order the renderer reads it.
struct HitRecord {
  const GenericPrimitive* primitive = nullptr;
  Shadeable* shadeable = nullptr;
  KeloShadeInstance* shadeInstance = nullptr;
  KeloShadeData* shadeData = nullptr;
  SurfaceProperties* surfaceProperties = nullptr;
  std::int64_t hitId = -1;
  double distance = 0.0;
  TracePoint point;
  Vector normal;      // the surface's normal as the primitive gives it, not normalised
  Vector geomNormal;
  int faceIndex = 0;
  Vector bary;        // surface coordinates (1 - u - v, u, v)
  // The surface frame: frameOrigin + u frameU + v frameV is the hit point.
  Vector frameOrigin, frameU, frameV;
};

class GeometryGenerator : public Resource {
 public:
  // Hit data of the listed lanes (each below packetLanes) of a packet whose rays hit this generator's surface.
  virtual void setIntersectionDataPacket(const RayPacket&, HitPacket&, const PacketLane* /*lanes*/,
                                         int /*count*/) const {}
  // Hit data of a ray that hit this generator's surface.
  virtual void setIntersectionData(const RayRecord&, HitRecord&) const {}
  // The parts that shade the generator's hits; null where it has none.
  virtual Shadeable* getShadeable() const { return nullptr; }
  virtual KeloShadeInstance* getShadeInstance() const { return nullptr; }
  virtual KeloShadeData* getShadeData() const { return nullptr; }
  virtual SurfaceProperties* getSurfaceProperties() const { return nullptr; }
};

// A surface that intersects rays itself; hit data and shading parts are its owner's.
class GenericPrimitive : public GeometryGenerator {
 public:
  // Records itself in the ray and answers 1 when it hits the ray inside its segment closer than ray.tHit.
  virtual int intersect(RayRecord& ray) const = 0;
  // What kind of surface the primitive is; 0 for a bounded one.
  virtual int primitiveKind() const { return 0; }
  // The world-space box around the surface; 0 for a surface without bounds (an infinite plane), which the server
  // then tests against every ray outside its hierarchy.
  virtual int getBounds(Vector& lo, Vector& hi) const {
    lo = hi = Vector();
    return 0;
  }

  void setIntersectionDataPacket(const RayPacket& rays, HitPacket& hits, const PacketLane* lanes,
                                 int count) const override {
    if (owner) owner->setIntersectionDataPacket(rays, hits, lanes, count);
  }
  void setIntersectionData(const RayRecord& ray, HitRecord& hit) const override {
    if (owner) owner->setIntersectionData(ray, hit);
  }
  Shadeable* getShadeable() const override { return owner ? owner->getShadeable() : nullptr; }
  KeloShadeInstance* getShadeInstance() const override { return owner ? owner->getShadeInstance() : nullptr; }
  KeloShadeData* getShadeData() const override { return owner ? owner->getShadeData() : nullptr; }
  SurfaceProperties* getSurfaceProperties() const override {
    return owner ? owner->getSurfaceProperties() : nullptr;
  }

  // Filled by the ray server when it registers the primitive.
  GeometryGenerator* owner = nullptr;
  int primitiveId = -1;
};

// A primitive without bounds (a plane): the server cannot place it in a hierarchy and tests it against every ray.
class InfinitePrimitive : public GenericPrimitive {
 public:
  static constexpr int infiniteKind = 0x4020212;
  int primitiveKind() const override { return infiniteKind; }
};

}  // namespace KUtils
