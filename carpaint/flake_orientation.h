// The orientations a flake can take: 36 points of the unit square, each lifted to a direction of the unit
// hemisphere around +z. The map builder stores a flake's orientation by its index; the flakes BSDF turns the
// index back into a tangent-space normal.
#pragma once

#include <array>

#include <kelocore.h>

namespace KUtils {

constexpr int flakeOrientationBins = 36;

// A point of the unit square.
struct FlakeOrientation {
  float a, b;
};

using FlakeOrientationTable = std::array<FlakeOrientation, flakeOrientationBins>;

// The centres of a 6 x 6 grid: entry j + 6 i is ((i + 0.5) / 6, (j + 0.5) / 6).
FlakeOrientationTable makeFlakeOrientationTable();

// The unit tangent-space direction of a point of the square: the concentric mapping onto the unit disk, lifted to
// the hemisphere with equal areas, (dx s, dy s, 1 - r^2) with s = sqrt(2 - r^2).
Vector flakeOrientationDirection(const FlakeOrientation& orientation);

}  // namespace KUtils
