// The "Fast" algorithm: the light map and the back-scatter map that the prepass filled, read back with the lobes'
// radii and weighted by the lobe colours; where there is no light map, or the point is shaded the simple way, the
// back-transmission probe takes the maps' place.
#pragma once

#include <kelocore.h>

class FastSSSBSDF;

KUtils::Color fastEstimate(const FastSSSBSDF& bsdf, KUtils::KeloContext& rc, int allowDiffuse);
