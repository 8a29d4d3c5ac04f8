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
// matrix maps the same rows that give its coordinates, so its footprint and tangent follow u and v.
struct TriplanarFace {
  float m[9];
  float offset[3];
};

constexpr TriplanarFace faceX = {{0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
constexpr TriplanarFace faceY = {{-0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
constexpr TriplanarFace faceZ = {{0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.0f}};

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

// The direction of increasing u: the first column of the face matrix's inverse.
Vector tangentSeed(const float* m) {
  const double m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3], m4 = m[4], m5 = m[5], m6 = m[6], m7 = m[7], m8 = m[8];
  const double det = (m1 * m5 - m4 * m2) * m6 + (m2 * m3 - m5 * m0) * m7 + (m4 * m0 - m1 * m3) * m8;
  return Vector(static_cast<float>((m4 * m8 - m7 * m5) / det), static_cast<float>((m7 * m2 - m1 * m8) / det),
                static_cast<float>((m1 * m5 - m4 * m2) / det));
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
  const Vector seed = tangentSeed(face.m);
  frame.tangent = normalizedIfLong(seed - shadingNormal * dot(shadingNormal, seed));
  frame.bitangent = normalizedIfLong(cross(shadingNormal, frame.tangent));
  frame.normal = shadingNormal;
  return frame;
}
