// The renderer's adaptive sampler.
#include "kelocore/adaptive_sampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "kelocore/context.h"
#include "kelocore/sampling.h"

namespace KUtils {

namespace {

// Samples taken before the run may stop: enough that agreeing ones say the whole range agrees.
constexpr int firstRun = 8;

// A step through the strata coprime to their count near its golden section, so that the first samples of the
// order spread over the whole range of u.
int strataStep(int count) {
  for (int step = std::max(1, int(count * 0.618f)); step > 1; --step)
    if (std::gcd(step, count) == 1)
      return step;
  return 1;
}

uint32_t keyBits(float key) {
  uint32_t bits = 0;
  std::memcpy(&bits, &key, sizeof bits);
  return bits;
}

bool agree(const Color& a, const Color& b) {
  const float scale = std::max(a.maxComponent(), b.maxComponent());
  return std::fabs(a.r - b.r) <= 1e-4f * scale && std::fabs(a.g - b.g) <= 1e-4f * scale &&
         std::fabs(a.b - b.b) <= 1e-4f * scale;
}

}  // namespace

Color sampleAdaptive(AdaptiveColorSampler& sampler, const KeloContext& rc, KeloContext& sampleContext, int samples,
                     float key) {
  if (samples <= 0)
    return Color(0.0f);
  const int step = strataStep(samples);
  const uint32_t sequence = rc.sampleSeed ^ keyBits(key);
  const int depth = rc.reflectionDepth + rc.diffuseDepth + 1;
  Color sum, first;
  bool allAgree = true;
  int taken = 0;
  while (taken < samples) {
    sampleContext.sampleSeed = childSampleSeed(sequence, taken, depth);
    const int stratum = int((long long)(taken) * step % samples);
    const float u = std::min((float(stratum) + getDMCParam(sampleContext, 0)) / float(samples), 0.99999994f);
    const Color c = sampler.sampleColor(rc, sampleContext, u);
    if (taken == 0)
      first = c;
    else
      allAgree = allAgree && agree(first, c);
    sum += c;
    ++taken;
    if (taken == firstRun && allAgree)
      break;
  }
  const float factor = 1.0f / float(taken);
  sampler.multResult(factor);
  return sum * factor;
}

}  // namespace KUtils
