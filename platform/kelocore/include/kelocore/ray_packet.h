// Rays and their hits in packets of up to 64 lanes, in structure-of-arrays form (one array of 64 per component), so
// that a loop over the lanes of one component runs in vector registers. Cameras fill ray packets, the ray server
// traces them, and a primitive writes the hit data of the lanes it was hit by, named in a lane list.
#pragma once

#include <cstdint>

#include "vector.h"

namespace KUtils {

class GenericPrimitive;
class KeloShadeData;
class KeloShadeInstance;
class Shadeable;
struct SurfaceProperties;

constexpr int packetLanes = 64;

// A list of lane indices, each below packetLanes.
typedef std::uint8_t PacketLane;

// One three-component value per lane.
struct LaneVectors {
  float x[packetLanes], y[packetLanes], z[packetLanes];

  Vector get(int lane) const { return Vector(x[lane], y[lane], z[lane]); }
  void set(int lane, const Vector& v) {
    x[lane] = v.x;
    y[lane] = v.y;
    z[lane] = v.z;
  }
};

// The rays of a packet: lanes 0 to count - 1 are in use. Each lane searches its segment [start, end] and keeps
// its nearest hit so far in tHit, hitPrimitive (null for a triangle) and hitId (-1: none yet); a lane never hits
// the primitive of its skipId.
struct RayPacket {
  int count = 0;
  LaneVectors origin;
  LaneVectors dir;
  float start[packetLanes], end[packetLanes];
  float tHit[packetLanes];
  const GenericPrimitive* hitPrimitive[packetLanes];
  int hitId[packetLanes];
  int skipId[packetLanes];

  // Lane's ray from origin along dir over [start, end], with no hit yet.
  void setRay(int lane, const Vector& o, const Vector& d, float segmentStart, float segmentEnd, int skip = -1) {
    origin.set(lane, o);
    dir.set(lane, d);
    start[lane] = segmentStart;
    end[lane] = tHit[lane] = segmentEnd;
    hitPrimitive[lane] = nullptr;
    hitId[lane] = -1;
    skipId[lane] = skip;
  }
};

// The hit data of a packet's lanes, the single-ray hit record per lane.
struct HitPacket {
  const GenericPrimitive* primitive[packetLanes];
  Shadeable* shadeable[packetLanes];
  KeloShadeInstance* shadeInstance[packetLanes];
  KeloShadeData* shadeData[packetLanes];
  SurfaceProperties* surfaceProperties[packetLanes];
  int faceIndex[packetLanes];
  LaneVectors point;
  LaneVectors normal;      // the surface's normal as the primitive gives it, not normalised
  LaneVectors geomNormal;
  LaneVectors bary;        // surface coordinates (1 - u - v, u, v)
  // The surface frame: frameOrigin + u frameU + v frameV is the hit point.
  LaneVectors frameOrigin, frameU, frameV;
};

}  // namespace KUtils
