// The largest image the library accepts. Sizes come from files, so every reader checks them against
// these limits before allocating, and the arrays refuse sizes beyond them.
#pragma once

#include <cstdint>

namespace KUtils {

// 65536 on a side and 2^28 pixels in all (4 GiB of float RGBA).
constexpr int64_t maxImageSide = 65536;
constexpr int64_t maxImagePixels = int64_t(1) << 28;

// A size an array can hold: sides from 0 to maxImageSide, area at most maxImagePixels.
constexpr bool imageSizeFits(int64_t width, int64_t height) {
  return width >= 0 && height >= 0 && width <= maxImageSide && height <= maxImageSide &&
         width * height <= maxImagePixels;
}

// A size a file may declare: at least one pixel on each side, and within the limits.
constexpr bool isReadableImageSize(int64_t width, int64_t height) {
  return width > 0 && height > 0 && imageSizeFits(width, height);
}

}  // namespace KUtils
