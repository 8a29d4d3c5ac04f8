// The renderer's adaptive sampler: it draws sample values for a sampler of colours and decides how many of the
// samples asked for it takes.
#pragma once

#include "color.h"

namespace KUtils {

class KeloContext;

class AdaptiveColorSampler {
 public:
  // The colour of one sample for the sample value u in [0, 1); the sample context carries the other dimensions.
  virtual Color sampleColor(const KeloContext& rc, KeloContext& sampleContext, float u) = 0;
  // Called once after the run with the factor that turns the sum of the samples taken into their mean.
  virtual float multResult(float factor) = 0;

 protected:
  ~AdaptiveColorSampler() = default;
};

// Runs the sampler for at most `samples` samples and returns their mean; black for 0 samples. The samples are
// stratified over u and taken in an order that spreads the first few over the whole range; once a run of the
// first ones agrees (all lit or all in shadow, say) the rest are skipped. The key picks the sample sequence, so
// two samplers at one point draw independent values.
Color sampleAdaptive(AdaptiveColorSampler& sampler, const KeloContext& rc, KeloContext& sampleContext, int samples,
                     float key);

}  // namespace KUtils
