// The light sampler: how the renderer drives the sampling of an area light itself, one sample at a time, and the
// record a light fills for each sample.
#pragma once

#include "brdf_sampler.h"
#include "color.h"
#include "vector.h"

namespace KUtils {

class KeloContext;

// One light sample as the light reports it after its shadow ray was traced.
struct LightSample {
  Color color;             // the light arriving, shadow included
  Color unshadowedColor;   // the light were nothing in the way
  float density = 1e18f;   // the light's sampling density for the BRDF's weighting (1e18: not weighed)
  int kind = 0;            // what kind of light sampled itself (the light's own constant)
  int flags = 0;           // bit 0 diffuse, bit 1 specular (the BRDF's eval flags)
  Vector point;            // where the sample left the light
  Vector normal;           // the light's normal there (zero: none)
  Vector dir;              // unit direction from the shaded point towards the light
};

class LightSampler {
 public:
  // The renderer's evaluation of the sampler for a shaded point: the light that `samples` samples bring the BRDF,
  // shadows included, averaged; black when the light does not start for the point.
  Color eval(const KeloContext& rc, BRDFSampler& brdf, int samples);

  // The light's own sample count.
  virtual int getNumSamples() = 0;
  // Starts sampling for a point: the context the samples' shadow rays are traced in (a child of rc), null when the
  // light brings the point nothing. Writes the key of the light's sample sequence and the eval flags.
  virtual KeloContext* startSampling(const KeloContext& rc, BRDFSampler& brdf, float& samplerKey,
                                     int& lightFlags) = 0;
  // Points the ray context's ray at the light for the sample value u: 1.0 for a usable direction, 0 otherwise.
  virtual float sampleDirection(const KeloContext& rc, KeloContext& rayContext, float u) = 0;
  // The record of the sample whose shadow ray the ray context traced.
  virtual void fillSample(const KeloContext& rc, const KeloContext& rayContext, LightSample& sample) = 0;
  virtual double getMaxDistance() = 0;
  // The light's two emission densities as seen from the context's point.
  virtual void getDensities(const KeloContext& rc, float& emission, float& atPoint) = 0;

  // The next sample value of a dimension for a ray context of this sampler.
  static float getDMCParam(const KeloContext& rayContext, int dimension);

 protected:
  ~LightSampler() = default;
};

}  // namespace KUtils
