// A layer's bump: the shading normal perturbed by the texture of a bump row.
#pragma once

#include <hostsdk.h>
#include <kelocore.h>

// The context's shading normal perturbed by the texture's normal perturbation times amount (brought to world space,
// negated when the context's normal is flipped), nudged off perpendicular to the ray and normalised. Without a
// texture, or without a host shade context to evaluate it in, the shading normal. A perturbation or a result that is
// not finite is reported to the renderer's log and leaves the normal unbumped.
KUtils::Vector computeBumpNormal(const KUtils::KeloContext& rc, Texmap* texture, float amount);
