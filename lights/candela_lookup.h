// Luminous intensity of an IES profile in a direction of the light's local frame (-z is the profile's axis).
#pragma once

#include "kelocore/vector.h"
#include "lights/ies_profile.h"

// Bilinear interpolation of the table.
constexpr int kCandelaBilinear = 1;
// Smooth three-segment interpolation.
constexpr int kCandelaSmooth = 2;

// The intensity divided by pi for a unit direction; exactly 1 without a table or for an unknown photometric type.
// Never negative (the smooth step may rise above the table's peak between its knots); reads the profile only.
float getCandela(const IESProfile& profile, const KUtils::Vector& direction, int mode);

// Builds what lookups read besides the tables: the angle indexes and the smooth steps' shapes. The reader calls
// it once the tables are whole.
void prepareCandelaLookup(IESProfile& profile);
