// The three scattering lobes' colours at a shading point, and the rules that pick how a point is shaded.
#pragma once

#include <hostsdk.h>
#include <kelocore.h>

#include "fastsss/fast_sss_params.h"

// The exponent that remaps sample radii: 1 + bias for bias >= 0, 1 / (1 - bias) below.
float radiusExponent(float bias);

// One lobe's colour: the colour c with the texture's colour blended in by the multiplier m (none without a texture
// or a host shade context to evaluate it at), each channel raised to the colour exponent k. A channel that is
// negative or not finite counts as 0, so that the power stays a colour.
KUtils::Color lobeColor(const KUtils::Color& c, Texmap* texture, float m, float k, ShadeContext* sc);

struct LobeColors {
  KUtils::Color shallow, deep, back;
};

// The three lobes at the point of the host shade context (may be null): the deep lobe takes what the shallow one
// leaves, the back lobe what both leave.
LobeColors lobeColors(const FastSSSParams& params, ShadeContext* sc);

// 0 when the point is shaded in full (a camera ray's point, not after a diffuse bounce, not a light-only, glossy or
// 0x40000 ray, and the renderer does not force simple shading); 1 when it is shaded the simple way.
int simpleShadingFlag(const KUtils::KeloContext& rc);
