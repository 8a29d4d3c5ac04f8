/*
 * Small helpers that every OpenEXR reader and writer shares. They set a one-time thread count,
 * convert between inclusive boxes and windows, report exceptions, and convert half-float pixels.
 */
#include "imagefile/exr_glue.h"

#include <ImfThreading.h>

#include <iostream>

#include "bitmaps/pixels/image_limits.h"

int exrThreadCount() {
  // The static is initialised once, even under concurrent first calls, so setGlobalThreadCount(0)
  // runs a single time.
  static const int count = [] {
    Imf::setGlobalThreadCount(0);
    return Imf::globalThreadCount();
  }();
  return count;
}

namespace {

// Widening before the subtraction keeps max - min + 1 from overflowing. For min -2147483648 and
// max 2147483647 the result is 4294967296.
long long boxWidth(const Imath::Box2i& box) { return static_cast<long long>(box.max.x) - box.min.x + 1; }
long long boxHeight(const Imath::Box2i& box) { return static_cast<long long>(box.max.y) - box.min.y + 1; }

}  // namespace

ImgWindow toImgWindow(const Imath::Box2i& box) {
  ImgWindow window;
  window.set(box.min.x, box.min.y, static_cast<int>(boxWidth(box)), static_cast<int>(boxHeight(box)));
  return window;
}

bool exrBoxSizeAcceptable(const Imath::Box2i& box) { return KUtils::isReadableImageSize(boxWidth(box), boxHeight(box)); }

void reportExrException(const std::exception& error) { std::cerr << error.what() << std::endl; }

void halfRowToColours(const Imf::Rgba* row, int count, KUtils::AColor* colours) {
  for (int i = 0; i < count; ++i)
    colours[i] = KUtils::AColor(row[i].r, row[i].g, row[i].b, row[i].a);
}
