// Sample values and ray differentials.
#include "kelocore/sampling.h"

#include "kelocore/context.h"

namespace KUtils {

namespace {

// An integer hash with good avalanche: every input bit changes about half the output bits.
uint32_t mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

}  // namespace

uint32_t pixelSampleSeed(int x, int y, int sample) {
  // Each coordinate is folded in after a round of mixing, so swapping x and y gives a different
  // seed; the added constant keeps pixel (0, 0) away from mix(0), which is 0.
  return mix(mix(mix(uint32_t(x) + 0x9e3779b9u) ^ uint32_t(y)) ^ uint32_t(sample));
}

uint32_t childSampleSeed(uint32_t parentSeed, int sample, int depth) {
  // The depth is scaled by an odd constant before it is folded in, so a depth and a sample index
  // do not simply cancel.
  return mix(mix(parentSeed ^ (uint32_t(depth) * 0x85ebca6bu)) ^ uint32_t(sample));
}

float getDMCParam(const KeloContext& rc, int dimension) {
  const uint32_t h = mix(rc.sampleSeed ^ mix(uint32_t(dimension) + 0x632be5abu));
  // The top 24 bits times 2^-24 give a float in [0, 1): the largest, 16777215, maps just below 1,
  // and 24 bits fit a float's mantissa exactly.
  return float(h >> 8) * (1.0f / 16777216.0f);
}

void setReflectDerivs(const KeloContext& parent, KeloContext& child, const Vector& dir, int kind, double maxDist) {
  child.hasRayDerivs = parent.hasRayDerivs;
  // The child ray starts at the parent's hit point, so its origin derivatives are the parent's
  // position derivatives.
  child.dOdx = parent.dPdx;
  child.dOdy = parent.dPdy;
  if (kind == 0) {
    const Vector& n = parent.normal;
    // Each direction derivative is mirrored about the normal as d - 2(d·n)n, which is a reflection
    // only for a unit normal.
    child.dDdx = parent.dDdx - n * (2.0f * dot(parent.dDdx, n));
    child.dDdy = parent.dDdy - n * (2.0f * dot(parent.dDdy, n));
  } else {
    // Any kind other than 0 zeroes the direction derivatives.
    child.dDdx = Vector();
    child.dDdy = Vector();
  }
  child.rayDir = dir;
  child.rayMax = maxDist;
}

}  // namespace KUtils
