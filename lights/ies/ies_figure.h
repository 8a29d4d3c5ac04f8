// The IES light's viewport figure: the outline of the profile's luminous shape, an arrow along -z and the line to
// its target; and the local box that holds them. Scene units, in the node's object frame.
#pragma once

#include <hostsdk.h>

#include "lights/ies_profile.h"

// The arrow's length along -z.
constexpr float kIESArrowLength = 0.0707106781f;  // 0.5 sqrt(0.02)

// Half extents of the luminous shape by shape, signed as the file's sizes are (round shapes have negative
// sizes); a point shape is 0.1 m across in x and y. Metres per unit that are not positive make every size 0.
Point3 luminousHalfExtents(const IESProfile& profile, float metresPerUnit);
// The box of the shape, of an arrow half as long as the shape is wide and, when targetLength is above 0, of the
// line to the target.
Box3 iesLocalBox(const IESProfile& profile, float metresPerUnit, float targetLength);
// Draws the luminous shape's outline: a rectangle, a disc or an ellipse of 20 segments, three axis-plane
// ellipses for spheres, ellipsoids and a point (a sphere 0.1 m across), a cylinder of 16 sides along its axis.
void drawLuminousOutline(GraphicsWindow* gw, const IESProfile& profile, float metresPerUnit);
