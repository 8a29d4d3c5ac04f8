// What the fast subsurface-scattering material caches at Update for its shading points. Before the first Update
// every value is the parameter's default, so that a material shaded early (or a fresh clone) shades as its block
// says.
#pragma once

#include <hostsdk.h>
#include <kelocore.h>

#include "fastsss/param_ids.h"

// The texture slots in sub-texture order.
enum FastSSSSlot { kBumpSlot = 0, kShallowSlot = 1, kDeepSlot = 2, kBackSlot = 3, kSlotCount = 4 };

struct FastSSSParams {
  float traceDepth = 1.0f;
  float radiusExponent = 1.0f;  // from bias
  int subdivs = 8;
  float shallowRadius = 5.0f, deepRadius = 10.0f, backRadius = 10.0f;
  KUtils::Color shallowColor{0.616f, 0.584f, 0.357f};
  KUtils::Color deepColor{0.8f, 0.0f, 0.0f};
  KUtils::Color backColor{1.0f, 0.0f, 0.0f};
  float colorExponent = 1.0f;
  // Per slot: the texture (null when off or empty), its multiplier / 100, its switch.
  Texmap* textures[kSlotCount] = {};
  float multipliers[kSlotCount] = {0.3f, 1.0f, 1.0f, 1.0f};
  int on[kSlotCount] = {1, 1, 1, 1};
  float diffuseRoughness = 0.25f;
  int algorithm = kFastAlgorithm;
  float backscatterDepth = 0.0f;
};
