// Turns the samples of one TIFF pixel into a float colour, by photometric interpretation.
#pragma once

#include <cstdint>
#include <vector>

#include "imagefile/tiff_sample_reader.h"
#include "kelocore/color.h"

enum class TiffPixelKind { Palette, Grey, MinIsWhiteGrey, Rgb, LogL, LogLuv };
// How integer or IEEE samples of the file are read (SampleFormat 1 or void, 2, 3).
enum class TiffSampleFormat { Unsigned, Signed, Float };

class TiffPixelConverter {
 public:
  // Float samples are IEEE numbers of 32 or 64 bits, taken unchanged. Unsigned samples scale to 0 .. 1,
  // signed ones to -1 .. 1 (the most negative value, one below -1 times the scale, reads as -1). Grey
  // pixels of two samples carry alpha in the second.
  TiffPixelConverter(TiffPixelKind kind, int bitsPerSample, int samplesPerPixel, TiffSampleFormat format,
                     bool separatePlanes, std::vector<KUtils::Color> palette = {});

  // Reads `count` pixels of one data row from the readers (one per plane, or readers[0] for
  // interleaved data) and converts the first `kept` of them into `colours`.
  void convertRow(TiffSampleReader* readers, int count, int kept, KUtils::AColor* colours) const;
  // The same row as packed 0xAARRGGBB pixels, for interleaved unsigned 8-bit grey, RGB and RGBA samples only,
  // whose bytes are exactly what storing their colours in 8 bits gives; `lowest` and `highest` get the
  // per-channel bounds of those colours. False, with nothing read, for other layouts or a short buffer.
  bool packByteRow(TiffSampleReader& reader, int count, int kept, uint32_t* packed, KUtils::AColor& lowest,
                   KUtils::AColor& highest) const;

 private:
  float sample(TiffSampleReader& reader) const;
  bool convertByteRow(TiffSampleReader& reader, int count, int kept, KUtils::AColor* colours) const;
  template <typename PixelFn>
  void convertWith(PixelFn pixel, TiffSampleReader* readers, int count, int kept, KUtils::AColor* colours) const;

  TiffPixelKind kind;
  int bits;
  int samplesPerPixel;
  TiffSampleFormat format;
  bool separatePlanes;
  float scale;  // what an integer sample is multiplied by
  std::vector<KUtils::Color> palette;
};
