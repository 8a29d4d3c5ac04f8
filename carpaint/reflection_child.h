// The child context of a glossy reflection ray, as the glossy lobes and the flakes make it.
#pragma once

#include <kelocore.h>

namespace KUtils {

constexpr int reflectionChildFlags = 0x9002;
constexpr int reflectionChildFlagsAfterDiffuse = 0x9012;

// A reflection child of rc with the weight and the normal, leaving from the hit point over the whole ray; glossy
// caustics switched off in the renderer keep specular light off it.
inline KeloContext* newReflectionChild(const KeloContext& rc, const Color& weight, const Vector& normal) {
  const bool glossyCaustics = rc.renderer && rc.renderer->settings().glossyCaustics;
  const int flags = (rc.diffuseDepth > 0 ? reflectionChildFlagsAfterDiffuse : reflectionChildFlags) |
                    (glossyCaustics ? 0 : RC_NO_SPECULAR);
  KeloContext* child = rc.newContext(RAY_SAMPLE, weight, flags, normal);
  child->rayMin = 0.0;
  child->rayMax = 1e18;
  child->rayOrigin = rc.hitPoint;
  return child;
}

}  // namespace KUtils
