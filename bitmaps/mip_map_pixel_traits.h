// What differs between the pixel types of the mip-mapped buffers.
#pragma once

#include "bitmaps/pixels/pixel_types.h"
#include "bitmaps/texture_filter_setting.h"

namespace KUtils {

struct MipMapPixelDefaults {
  // Integer types keep sharpening filters inside the range they can store.
  static constexpr bool limitsSharpFilters = false;
  // The mode that `setFilterMode(3)` stores.
  static constexpr int filterModeThree = 0;
  static constexpr bool storesAlpha = true;
  // The process-wide reading of the filter override that the type follows.
  static TextureFilterSetting& filterSetting() { return bitmapFilterSetting(); }
  // Stores one pixel given in the buffer's own layout, decoded and encoded again; returns its colour.
  template <class T>
  static AColor storeLoaded(T& target, const T& source) {
    const AColor color = source.getColor();
    target.setColor(color);
    return color;
  }
};

template <class T>
struct MipMapPixelTraits : MipMapPixelDefaults {};

template <>
struct MipMapPixelTraits<RGB32Bmp> : MipMapPixelDefaults {
  static constexpr bool limitsSharpFilters = true;
  static constexpr int filterModeThree = 1;
};

template <>
struct MipMapPixelTraits<RGB64Bmp> : MipMapPixelDefaults {
  static constexpr bool limitsSharpFilters = true;
  static constexpr int filterModeThree = 1;
  // A round trip through floats would move the top values: 16-bit pixels are kept exactly.
  static AColor storeLoaded(RGB64Bmp& target, const RGB64Bmp& source) {
    target = source;
    return source.getColor();
  }
};

template <>
struct MipMapPixelTraits<RGBE32Bmp> : MipMapPixelDefaults {
  static constexpr bool storesAlpha = false;
};

// Float texels of OpenEXR files: a reading of the override of their own.
template <>
struct MipMapPixelTraits<AColorEXR> : MipMapPixelDefaults {
  static TextureFilterSetting& filterSetting() { return exrFilterSetting(); }
};

}  // namespace KUtils
