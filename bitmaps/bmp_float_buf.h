// The bitmap buffer interface: a picture of float colours answering texel and filtered lookups, and
// its mip-mapped refinement with per-level facts.
#pragma once

#include <cstdint>

#include <kelocore.h>

#include "runtime/error_chain.h"

namespace KUtils {

// Wrap modes of every lookup.
enum WrapMode : int { WRAP_CLAMP = 0, WRAP_REPEAT = 1, WRAP_REPEAT_U = 2, WRAP_REPEAT_V = 3 };

class BmpFloatBuf {
 public:
  virtual ~BmpFloatBuf() = default;
  virtual void freeData() = 0;
  // Fills the buffer from width * height pixels in its own stored layout, row 0 first.
  virtual ErrorChain loadFromPixels(const void* pixels, int width, int height) = 0;
  // The layer names matter only for layered files; `unused` is accepted for callers that pass it.
  virtual ErrorChain loadFromFile(const char* path, const char* colorLayerName, const char* alphaLayerName,
                                  int unused, bool useWindows) = 0;
  virtual bool isTiled() { return false; }
  virtual void alphaFromIntensity() = 0;
  virtual void prepareLevels() = 0;
  virtual AColor lookupNearest(float u, float v, int wrapMode) = 0;
  virtual AColor lookupFiltered(float u, float v, int wrapMode) = 0;
  // du and dv: the lookup's footprint in texture coordinates along u and v.
  virtual AColor lookupFilteredDeriv(float u, float v, float du, float dv, int wrapMode) = 0;
  // False when the size was refused or its storage could not be had (the buffer is then empty).
  virtual bool setSize(int width, int height) = 0;
  virtual int width() = 0;
  virtual int height() = 0;
  virtual int reserved() { return 0; }
  virtual float divisor() = 0;
  virtual void getRange(AColor& minimum, AColor& maximum) = 0;
  virtual AColor lookupRepeat(float u, float v) { return lookupFiltered(u, v, WRAP_REPEAT); }
  virtual void setTexel(int, int, const AColor&) {}
  virtual AColor getTexel(int, int) { return AColor(0.0f, 0.0f, 0.0f, 0.0f); }
  virtual int64_t memUsage() { return 0; }
};

class MipMapBmpFloatBuf : public BmpFloatBuf {
 public:
  virtual int numLevels() = 0;
  virtual const int* levelTexelCounts() = 0;
  virtual const int* levelWidths() = 0;
  virtual const int* levelHeights() = 0;
  virtual AColor levelTexel(int, int, int) { return AColor(0.0f, 0.0f, 0.0f, 0.0f); }
  virtual void setFilterMode(int) {}
};

}  // namespace KUtils
