#include "carpaint/flake_mapping_frame.h"

#include <algorithm>
#include <cmath>

#include <hostsdk.h>

using KUtils::KeloContext;
using KUtils::Vector;

namespace {

Vector normalizedIfLong(const Vector& v) {
  const float length = v.length();
  return length > 1e-12f ? v * (1.0f / length) : v;
}

// One face of the projection: u, v, w = 0.5 (m0 x + m3 y + m6 z) and so on, the offsets added after. Each face's
// matrix maps the same rows that give its coordinates, so the footprint follows u and v. The tangent seed (twice a
// unit axis, the scale of the projection undone) turns the maps' flake normals around the shading normal; it is the
// face's own, not u's direction: on the X face it runs along z, across u, as flakes on X-facing surfaces lie.
struct TriplanarFace {
  float m[9];
  float offset[3];
  Vector tangentSeed;
};

constexpr TriplanarFace faceX = {
    {0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, Vector(0.0f, 0.0f, 2.0f)};
constexpr TriplanarFace faceY = {
    {-0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, Vector(-2.0f, 0.0f, 0.0f)};
constexpr TriplanarFace faceZ = {
    {0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.0f}, Vector(2.0f, 0.0f, 0.0f)};

const TriplanarFace& dominantFace(const Vector& n) {
  const float ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
  if (ax > ay && ax > az)
    return faceX;
  if (ay > ax && ay > az)
    return faceY;
  return faceZ;
}

float along(const float* m, int column, const Vector& d) {
  return m[column] * d.x + m[column + 3] * d.y + m[column + 6] * d.z;
}

}  // namespace

namespace {

Vector toVector(const Point3& p) { return Vector(p.x, p.y, p.z); }

FlakeMappingFrame channelFrame(const KeloContext& rc, int channel) {
  ShadeContext* sc = rc.getShadeContext();
  const Vector uvw = sc ? toVector(sc->UVW(channel)) : Vector();
  const Vector duvw = sc ? toVector(sc->DUVW(channel)) : Vector();
  if (!rc.uvwProvider)
    return explicitUVWFrame(uvw, duvw, nullptr);
  Vector bases[3];
  rc.uvwProvider->getUVWBases(rc, channel, bases);
  return explicitUVWFrame(uvw, duvw, bases);
}

FlakeMappingFrame objectTriplanarFrame(const KeloContext& rc) {
  Vector p = rc.hitPoint.toVector();
  Vector n = rc.normal;
  if (rc.instance) {
    if (auto* conversion = static_cast<const KUtils::ObjectShadeInstance*>(
            rc.instance->getInterface(KUtils::ObjectShadeInstance::interfaceId))) {
      p = conversion->pointToObject(rc, p);
      n = conversion->vectorToObject(rc, n);
    }
  }
  return triplanarFrame(p, n, rc.normal, rc.dPdx, rc.dPdy);
}

}  // namespace

FlakeMappingFrame flakeMappingFrame(const KeloContext& rc, int mappingType, int mapChannel) {
  return mappingType == FlakeMappingFrame::triplanar ? objectTriplanarFrame(rc) : channelFrame(rc, mapChannel);
}

FlakeMappingFrame explicitUVWFrame(const Vector& uvw, const Vector& duvw, const Vector* bases) {
  FlakeMappingFrame frame;
  frame.uvw = uvw;
  frame.footprint = duvw;
  if (bases) {
    frame.tangent = normalizedIfLong(bases[0]);
    frame.bitangent = normalizedIfLong(bases[1]);
    frame.normal = normalizedIfLong(bases[2]);
  }
  return frame;
}

FlakeMappingFrame triplanarFrame(const Vector& p, const Vector& n, const Vector& shadingNormal, const Vector& dPdx,
                                 const Vector& dPdy) {
  const TriplanarFace& face = dominantFace(n);
  FlakeMappingFrame frame;
  float uvw[3];
  for (int c = 0; c < 3; ++c)
    uvw[c] = along(face.m, c, p) + face.offset[c];
  frame.uvw = Vector(uvw[0], uvw[1], uvw[2]);
  frame.footprint = Vector(std::max(std::abs(along(face.m, 0, dPdx)), std::abs(along(face.m, 0, dPdy))),
                           std::max(std::abs(along(face.m, 1, dPdx)), std::abs(along(face.m, 1, dPdy))), 0.0f);
  const Vector& seed = face.tangentSeed;
  frame.tangent = normalizedIfLong(seed - shadingNormal * dot(shadingNormal, seed));
  frame.bitangent = normalizedIfLong(cross(shadingNormal, frame.tangent));
  frame.normal = shadingNormal;
  return frame;
}
