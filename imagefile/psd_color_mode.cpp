/*
 * Maps each PSD colour mode to its number of colour channels and to a converter from one pixel's
 * bytes to 8-bit RGB. The float conversions do the CMYK and Lab work, and their results are
 * truncated back to bytes.
 */
#include "imagefile/psd_color_mode.h"

#include "imagefile/psd_blend.h"
#include "imagefile/psd_color.h"

namespace {

void storeRgb(const PsdRgb& c, uint8_t rgb[3]) {
  rgb[0] = psdByteFromUnit(c.r);
  rgb[1] = psdByteFromUnit(c.g);
  rgb[2] = psdByteFromUnit(c.b);
}

void grayscaleToRgb(const uint8_t* s, const uint8_t*, uint8_t rgb[3]) { rgb[0] = rgb[1] = rgb[2] = s[0]; }

// The table holds 256 red entries, then 256 green, then 256 blue, indexed by the sample; without a
// table the sample is used as grey.
void tableToRgb(const uint8_t* s, const uint8_t* table, uint8_t rgb[3]) {
  if (!table) {
    grayscaleToRgb(s, table, rgb);
    return;
  }
  rgb[0] = table[s[0]];
  rgb[1] = table[256 + s[0]];
  rgb[2] = table[512 + s[0]];
}

void rgbToRgb(const uint8_t* s, const uint8_t*, uint8_t rgb[3]) {
  rgb[0] = s[0];
  rgb[1] = s[1];
  rgb[2] = s[2];
}

void cmykToRgbBytes(const uint8_t* s, const uint8_t*, uint8_t rgb[3]) {
  storeRgb(cmykToRgb(s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f, s[3] / 255.0f), rgb);
}

void labToRgbBytes(const uint8_t* s, const uint8_t*, uint8_t rgb[3]) {
  // The L byte spans 0..100 and the a and b bytes are centred at 128, so 255, 128, 128 is L 100
  // with no colour.
  storeRgb(labToRgb(s[0] * 100.0f / 255.0f, float(s[1] - 128), float(s[2] - 128)), rgb);
}

}  // namespace

int psdColorChannelCount(int mode) {
  switch (mode) {
    case psdBitmap:
    case psdGrayscale:
    case psdIndexed:
    case psdDuotone:
      return 1;
    case psdRgb:
    case psdLab:
      return 3;
    case psdCmyk:
    case psdMultichannel:
      return 4;
    default:
      return 0;
  }
}

// Modes without a case, bitmap and multichannel among them, give null, so the result must be
// tested before it is called.
PsdColorConverter psdColorConverter(int mode) {
  switch (mode) {
    case psdGrayscale:
      return grayscaleToRgb;
    case psdIndexed:
    case psdDuotone:  // a duotone document without its table reads as grey
      return tableToRgb;
    case psdRgb:
      return rgbToRgb;
    case psdCmyk:
      return cmykToRgbBytes;
    case psdLab:
      return labToRgbBytes;
    default:
      return nullptr;
  }
}
