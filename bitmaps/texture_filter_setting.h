// The process-wide override of the lookups' filter from KELO_TEX_FILTERING, read once on first use.
#pragma once

#include <mutex>

namespace KUtils {

class TextureFilterSetting {
 public:
  // The filter a buffer with `bufferMode` uses: the variable's choice when it exists, else the
  // buffer's own. The first call reads the variable; concurrent first calls are safe.
  int filterFor(int bufferMode);

 private:
  std::once_flag read;
  bool overridden = false;
  int mode = 0;
};

// One reading for the four bitmap pixel types, another for OpenEXR buffers.
TextureFilterSetting& bitmapFilterSetting();
TextureFilterSetting& exrFilterSetting();

}  // namespace KUtils
