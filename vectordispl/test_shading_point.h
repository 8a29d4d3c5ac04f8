// For the library's tests: one hit of the renderer as a host texture or material sees it, with a texture basis and
// texture coordinates of the test's choosing.
#pragma once

#include <hostsdk.h>
#include <kelorender.h>

#include <map>

// Answers fixed coordinates and a fixed basis for every channel it has; other channels are missing.
class FixedUVW : public KUtils::UVWProvider {
 public:
  KUtils::Vector getUVW(const KUtils::KeloContext&, int channel) const override {
    return channels.count(channel) ? uvw : KUtils::Vector();
  }
  KUtils::Vector getDUVW(const KUtils::KeloContext&, int) const override { return KUtils::Vector(); }
  void getUVWBases(const KUtils::KeloContext& rc, int channel, KUtils::Vector bases[3]) const override {
    const bool has = channels.count(channel) != 0;
    bases[0] = has ? u : KUtils::Vector();
    bases[1] = has ? v : KUtils::Vector();
    bases[2] = rc.normal;
  }

  std::map<int, bool> channels{{1, true}};
  KUtils::Vector uvw;
  KUtils::Vector u{1.0f, 0.0f, 0.0f}, v{0.0f, 1.0f, 0.0f};
};

// A renderer context hit at a point with a normal, and the renderer's host shading context inside it.
struct ShadingPoint {
  explicit ShadingPoint(KUtils::Vector point = KUtils::Vector(), KUtils::Vector normal = KUtils::Vector(0, 0, 1)) {
    rc.hit = 1;
    rc.hitPoint = KUtils::TracePoint(point);
    rc.normal = rc.geomNormal = normal;
    rc.uvwProvider = &uvw;
  }

  FixedUVW uvw;
  KUtils::KeloContext rc;
  KUtils::KeloShadeContext sc{rc, nullptr, 0};
};
