// The scene's system unit: how long one scene unit is.
#pragma once

// Unit types the master scale is asked in.
#define UNITS_METERS 6

// The length of one scene unit in the given unit type (only metres are known here).
double GetMasterScale(int type);
