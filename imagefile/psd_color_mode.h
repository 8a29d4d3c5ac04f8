// The colour modes of PSD documents and the converters that turn one pixel of a mode into 8-bit RGB.
#pragma once

#include <cstdint>

enum PsdColorMode : int {
  psdBitmap = 0,
  psdGrayscale = 1,
  psdIndexed = 2,
  psdRgb = 3,
  psdCmyk = 4,
  psdMultichannel = 7,
  psdDuotone = 8,
  psdLab = 9,
};

// The number of leading image channels that carry colour in a mode.
int psdColorChannelCount(int mode);

// Turns the source bytes of one pixel (one per colour channel of the mode) into R, G, B; the colour table is the
// document's 768-byte table (indexed and duotone modes) or null.
using PsdColorConverter = void (*)(const uint8_t* source, const uint8_t* colorTable, uint8_t rgb[3]);

// Null for modes without a converter (bitmap, multichannel and the unused modes 5 and 6).
PsdColorConverter psdColorConverter(int mode);
