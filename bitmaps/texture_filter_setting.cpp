#include "bitmaps/texture_filter_setting.h"

#include <cstdlib>
#include <cstring>

#include "bitmaps/texture_filters.h"

namespace KUtils {

int TextureFilterSetting::filterFor(int bufferMode) {
  std::call_once(read, [this] {
    const char* value = std::getenv("KELO_TEX_FILTERING");
    if (!value)
      return;
    overridden = true;
    if (std::strcmp(value, "1") == 0)
      mode = FILTER_BICUBIC;
    else if (std::strcmp(value, "2") == 0)
      mode = FILTER_QUADRATIC;
    else
      mode = FILTER_BILINEAR;
  });
  return overridden ? mode : bufferMode;
}

TextureFilterSetting& bitmapFilterSetting() {
  static TextureFilterSetting setting;
  return setting;
}

TextureFilterSetting& exrFilterSetting() {
  static TextureFilterSetting setting;
  return setting;
}

}  // namespace KUtils
