// A light of the scene as one render sees it: what the renderer's light loop asks of every light.
#pragma once

#include "brdf_sampler.h"
#include "color.h"

namespace KUtils {

class KeloContext;
class LightSampler;

class LightInstance {
 public:
  virtual ~LightInstance() = default;
  // The direct light that the BRDF reflects at the context's hit, shadows included.
  virtual Color directLight(const KeloContext& rc, BRDFSampler& brdf) = 0;
  // A light sampler for the context from the calling thread's pool, null when the light has none; handed back
  // with releaseLightSampler on the same thread.
  virtual LightSampler* newLightSampler(const KeloContext&) { return nullptr; }
  virtual void releaseLightSampler(const KeloContext&, LightSampler*) {}
  // Whether the light reaches the surface the context hit (the light's exclusion list).
  virtual int lightsSurface(const KeloContext&) const { return 1; }
};

}  // namespace KUtils
