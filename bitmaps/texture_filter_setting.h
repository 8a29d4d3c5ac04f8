// The process-wide override of the lookups' filter from KELO_TEX_FILTERING, read once on first use.
#pragma once

#include <atomic>
#include <mutex>

namespace KUtils {

class TextureFilterSetting {
 public:
  // The filter a buffer with `bufferMode` uses: the variable's choice when it exists, else the
  // buffer's own. The first call reads the variable; concurrent first calls are safe. Every later
  // call is one load: lookups ask for every texel level they filter.
  int filterFor(int bufferMode) {
    int reading = reading_.load(std::memory_order_acquire);
    if (reading == unread)
      reading = read();
    return reading == noOverride ? bufferMode : reading;
  }

 private:
  static constexpr int unread = -2;
  static constexpr int noOverride = -1;

  // Reads the variable once for all threads; out of line, so that the lookups carry only the load.
  [[gnu::noinline]] int read();

  std::once_flag once_;
  // unread, noOverride, or the filter the variable chose.
  std::atomic<int> reading_{unread};
};

// One reading for the four bitmap pixel types, another for OpenEXR buffers. Both are constant-initialised: ready
// before any constructor of a static object runs, and reached without a guard.
extern TextureFilterSetting bitmapFilterReading;
extern TextureFilterSetting exrFilterReading;
inline TextureFilterSetting& bitmapFilterSetting() { return bitmapFilterReading; }
inline TextureFilterSetting& exrFilterSetting() { return exrFilterReading; }

}  // namespace KUtils
