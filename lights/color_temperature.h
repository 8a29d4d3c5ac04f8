// Colour temperature to a linear RGB colour whose channels average 1: the black-body spectrum integrated against
// colour-matching functions to XYZ, then XYZ to RGB (white point E).
#pragma once

#include <kelocore/color.h>

namespace KUtils {

// Below this the spectrum underflows (every sum 0) and channels turn negative, so lower temperatures are raised
// to it.
constexpr float minColorTemperature = 1000.0f;

Color temperatureToRGB(float kelvin);

// The tables the conversion reads, for tests and tools.
struct ColorMatchingTable {
  static constexpr int rows = 72;   // every 5 nm from 360 nm; the conversion uses the first 71
  static constexpr int usedRows = 71;
  float startNm, stepNm;
  float x[rows], y[rows], z[rows];
};
const ColorMatchingTable& colorMatchingTable();
// Rows give R, G, B from X, Y, Z.
using ColorMatrix = float[3][3];
const ColorMatrix& xyzToRgbMatrix();
// The primaries whose inverse xyzToRgbMatrix is (rows give X, Y, Z from R, G, B).
const ColorMatrix& rgbToXyzMatrix();

}  // namespace KUtils
