/*
 * Reads KELO_TEX_FILTERING once per setting under call_once and publishes the choice through the
 * atomic that filterFor loads.
 */
#include "bitmaps/texture_filter_setting.h"

#include <cstdlib>
#include <cstring>

#include "bitmaps/texture_filters.h"

namespace KUtils {

int TextureFilterSetting::read() {
  std::call_once(once_, [this] {
    const char* value = std::getenv("KELO_TEX_FILTERING");
    // A set value other than "1" or "2" selects bilinear; only an unset variable leaves each
    // buffer its own mode.
    int reading = FILTER_BILINEAR;
    if (!value)
      reading = noOverride;
    else if (std::strcmp(value, "1") == 0)
      reading = FILTER_BICUBIC;
    else if (std::strcmp(value, "2") == 0)
      reading = FILTER_QUADRATIC;
    reading_.store(reading, std::memory_order_release);
  });
  return reading_.load(std::memory_order_acquire);
}

TextureFilterSetting bitmapFilterReading;
TextureFilterSetting exrFilterReading;

}  // namespace KUtils
