// Sample values and ray differentials the BRDFs ask the renderer for.
#pragma once

#include <cstdint>

#include "vector.h"

namespace KUtils {

class KeloContext;

// The next sample value in [0, 1) of a dimension of the context's sample: the same pixel, sample and dimension
// always give the same value.
float getDMCParam(const KeloContext& rc, int dimension);

// The seed of a child ray's sample sequence, from its parent's seed, the sample number and the child's depth.
uint32_t childSampleSeed(uint32_t parentSeed, int sample, int depth);
// The seed of a camera ray's sample sequence.
uint32_t pixelSampleSeed(int x, int y, int sample);

// Ray differentials of a child ray leaving the parent's hit along dir. Kind 0: a reflection (the direction's
// derivatives are mirrored about the shading normal); kind 1: a ray towards a light (its direction does not change
// across the pixel). The child's maximum distance becomes maxDist.
void setReflectDerivs(const KeloContext& parent, KeloContext& child, const Vector& dir, int kind, double maxDist);

}  // namespace KUtils
