// Texture coordinates of a hit by map channel, answered by the renderer object whose surface was hit.
#pragma once

#include "vector.h"

namespace KUtils {

class KeloContext;

class UVWProvider {
 public:
  // The channel's coordinates at the context's hit; zero for a channel the surface does not have.
  virtual Vector getUVW(const KeloContext& rc, int channel) const = 0;
  // How much they change across the context's pixel: per coordinate, the larger change along screen x or y (from
  // the context's position derivatives); zero without ray differentials.
  virtual Vector getDUVW(const KeloContext& rc, int channel) const = 0;
  // The channel's basis at the hit: the surface directions in which u and v grow (scaled per unit of u and v) and
  // the shading normal; the first two are zero where the channel is missing or degenerate.
  virtual void getUVWBases(const KeloContext& rc, int channel, Vector bases[3]) const = 0;

 protected:
  ~UVWProvider() = default;
};

}  // namespace KUtils
