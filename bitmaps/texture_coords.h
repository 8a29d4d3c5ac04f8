// From texture coordinates to positions in level-0 texels: the display window spans 0 .. 1 (v runs
// upwards), texels exist only inside the data window, and the wrap mode decides which axes repeat.
#pragma once

#include <cmath>

#include "imagefile/img_info.h"

namespace KUtils {

struct WrapAxes {
  bool repeatU;
  bool repeatV;
};

// Modes 1 and 2 repeat u, modes 1 and 3 repeat v.
inline WrapAxes wrapAxes(int wrapMode) { return {wrapMode == 1 || wrapMode == 2, wrapMode == 1 || wrapMode == 3}; }

// A position inside the data window in level-0 texels, or none.
struct DataPosition {
  bool inside;
  double x;
  double y;
};

inline double positiveModulo(double value, double period) {
  const double reduced = std::fmod(value, period);
  return reduced < 0.0 ? reduced + period : reduced;
}

inline DataPosition dataPosition(float u, float v, bool wrapped, const ImgWindow& display, const ImgWindow& data) {
  double px = display.x + static_cast<double>(display.width) * u;
  double py = display.y + (1.0 - v) * display.height;
  // Any wrapping mode reduces both axes into the display window; clamped axes then limit the index.
  if (wrapped && display.width > 0 && display.height > 0) {
    px = positiveModulo(px, display.width);
    py = positiveModulo(py, display.height);
  }
  const double dx = px - data.x;
  const double dy = py - data.y;
  const bool inside = dx >= 0.0 && dx < data.width && dy >= 0.0 && dy < data.height;
  return {inside, dx, dy};
}

// An index on one axis of `size` texels: modulo the size when the axis repeats, else limited to it.
inline int wrapIndex(int index, int size, bool repeat) {
  if (repeat) {
    const int reduced = index % size;
    return reduced < 0 ? reduced + size : reduced;
  }
  return index < 0 ? 0 : (index >= size ? size - 1 : index);
}

}  // namespace KUtils
