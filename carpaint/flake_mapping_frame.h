// Where a shading point reads the flake maps: its map coordinates, its pixel's footprint there, and the tangent
// frame that turns flake normals of the maps into directions around the shading normal.
#pragma once

#include <kelocore.h>

struct FlakeMappingFrame {
  static constexpr int explicitUVW = 0;
  static constexpr int triplanar = 1;

  KUtils::Vector uvw;
  KUtils::Vector footprint;
  KUtils::Vector tangent;
  KUtils::Vector bitangent;
  KUtils::Vector normal;
};

// The frame of a shading point for a mapping type (explicitUVW or triplanar) and, for explicitUVW, its channel:
// the coordinates, footprint and basis from the host shade context and the context's texture-coordinate provider,
// or the projection of the hit in the instance's object space when the instance offers it, else in world space.
FlakeMappingFrame flakeMappingFrame(const KUtils::KeloContext& rc, int mappingType, int mapChannel);

// An explicit texture-coordinate channel: its coordinates and their footprint, and the channel's three basis vectors
// (each normalised) when the renderer has them (bases non-null), else an all-zero frame.
FlakeMappingFrame explicitUVWFrame(const KUtils::Vector& uvw, const KUtils::Vector& duvw,
                                   const KUtils::Vector* bases);

// A projection of p along the dominant axis of n (both in the space the maps are fixed to, object space when the
// object offers it); the footprint comes from the screen derivatives of the position, the frame from the shading
// normal.
FlakeMappingFrame triplanarFrame(const KUtils::Vector& p, const KUtils::Vector& n, const KUtils::Vector& shadingNormal,
                                 const KUtils::Vector& dPdx, const KUtils::Vector& dPdy);
