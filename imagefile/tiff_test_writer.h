// Writes TIFF fixtures for the tests with libtiff's own writer, sample by sample.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

// Writes TIFF test fixtures with libtiff. A TiffFixture holds the tags, a TiffSampleFn gives each
// sample's stored value, TiffRowPacker packs those values into one strip or tile buffer, and
// writeTiffFixture sets the tags and then encodes every strip or tile, plane by plane. Samples of
// a whole number of bytes are packed least significant byte first. Narrower samples are packed
// most significant bit first, with each row padded to a whole byte. floatBits and doubleBits give
// the bit patterns that a sample function returns for floating-point formats.
struct TiffFixture {
  uint32_t width = 1, height = 1;
  uint16_t bitsPerSample = 8;
  uint16_t samplesPerPixel = 1;
  uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  uint16_t planarConfig = PLANARCONFIG_CONTIG;
  uint16_t sampleFormat = SAMPLEFORMAT_UINT;
  uint16_t orientation = ORIENTATION_TOPLEFT;
  uint16_t compression = COMPRESSION_NONE;
  uint32_t rowsPerStrip = 0;  // 0: the whole image in one strip
  uint32_t tileWidth = 0, tileHeight = 0;  // tiles when both are set
  std::vector<uint16_t> colourMap;  // red, green, blue arrays of 2^bits entries each
  bool logDataAsFloat = false;      // SGILOGDATAFMT float for the log codecs
  bool unassociatedAlpha = false;   // an ExtraSamples tag naming the last sample unassociated alpha
};

// Sample s of pixel (x, y) as the file stores it: an unsigned value, or the bits of an IEEE float.
using TiffSampleFn = std::function<uint64_t(uint32_t x, uint32_t y, int s)>;

// Collects one strip's or one tile's bytes; a new packer is made for each, so nothing carries over
// between buffers.
class TiffRowPacker {
 public:
  explicit TiffRowPacker(int bits) : bits(bits) {}

  // At 16 bits the value 0x0102 pushes 0x02 and then 0x01.
  void put(uint64_t value) {
    if (bits % 8 == 0) {
      for (int i = 0; i < bits / 8; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
      return;
    }
    // Bits go from the top of each byte down; at 4 bits, 0xA and then 0x5 fill one byte as 0xA5,
    // and the byte is pushed as zero when the first bit lands in it.
    for (int i = bits - 1; i >= 0; --i) {
      if (used == 0)
        bytes.push_back(0);
      bytes.back() |= static_cast<uint8_t>(((value >> i) & 1u) << (7 - used));
      // Wraps to 0 after the eighth bit, so the next bit starts a fresh byte.
      used = (used + 1) % 8;
    }
  }
  // Leaves any unused low bits of the row's last byte at zero; at whole-byte widths `used` is
  // always 0 already.
  void endRow() { used = 0; }

  std::vector<uint8_t> bytes;

 private:
  int bits;
  int used = 0;
};

// False when the file cannot be opened or any strip or tile fails to encode; the file is closed in
// either case once it was opened.
inline bool writeTiffFixture(const char* path, const TiffFixture& f, const TiffSampleFn& sample) {
  TIFF* tif = TIFFOpen(path, "w");
  if (!tif)
    return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, f.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, f.height);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, f.compression);
  // libtiff knows codec-specific tags only once the compression is set, so this follows
  // TIFFTAG_COMPRESSION.
  if (f.logDataAsFloat)
    TIFFSetField(tif, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, f.bitsPerSample);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, f.samplesPerPixel);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, f.photometric);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, f.planarConfig);
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, f.sampleFormat);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, f.orientation);
  if (f.unassociatedAlpha) {
    const uint16_t kind = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
  }
  if (!f.colourMap.empty()) {
    // Three equal arrays, so 8-bit samples need 768 entries, 256 per colour.
    const size_t n = f.colourMap.size() / 3;
    TIFFSetField(tif, TIFFTAG_COLORMAP, f.colourMap.data(), f.colourMap.data() + n, f.colourMap.data() + 2 * n);
  }
  const bool separate = f.planarConfig == PLANARCONFIG_SEPARATE;
  // Separate RGB gives 3 planes of 1 sample per pixel; contiguous RGB gives 1 plane of 3.
  const int planes = separate ? f.samplesPerPixel : 1;
  const int samplesPerRowPixel = separate ? 1 : f.samplesPerPixel;
  bool ok = true;
  if (f.tileWidth && f.tileHeight) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, f.tileWidth);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, f.tileHeight);
    for (int p = 0; p < planes; ++p)
      for (uint32_t ty = 0; ty < f.height; ty += f.tileHeight)
        for (uint32_t tx = 0; tx < f.width; tx += f.tileWidth) {
          TiffRowPacker packer(f.bitsPerSample);
          // Tiles are always full size: with width 5 and tile width 4, the second tile covers x 4
          // to 7 and x 5 to 7 are written as 0.
          for (uint32_t y = ty; y < ty + f.tileHeight; ++y) {
            for (uint32_t x = tx; x < tx + f.tileWidth; ++x)
              for (int s = 0; s < samplesPerRowPixel; ++s)
                packer.put(x < f.width && y < f.height ? sample(x, y, separate ? p : s) : 0);
            packer.endRow();
          }
          ok &= TIFFWriteEncodedTile(tif, TIFFComputeTile(tif, tx, ty, 0, static_cast<uint16_t>(p)), packer.bytes.data(),
                                     static_cast<tmsize_t>(packer.bytes.size())) >= 0;
        }
  } else {
    // A zero rowsPerStrip writes the whole image as one strip.
    const uint32_t rowsPerStrip = f.rowsPerStrip ? f.rowsPerStrip : f.height;
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    for (int p = 0; p < planes; ++p)
      for (uint32_t y0 = 0; y0 < f.height; y0 += rowsPerStrip) {
        TiffRowPacker packer(f.bitsPerSample);
        // The last strip may be short and is not padded: height 5 in strips of 2 gives strips at
        // y0 0, 2 and 4, the last one row high.
        for (uint32_t y = y0; y < y0 + rowsPerStrip && y < f.height; ++y) {
          for (uint32_t x = 0; x < f.width; ++x)
            for (int s = 0; s < samplesPerRowPixel; ++s)
              packer.put(sample(x, y, separate ? p : s));
          packer.endRow();
        }
        ok &= TIFFWriteEncodedStrip(tif, TIFFComputeStrip(tif, y0, static_cast<uint16_t>(p)), packer.bytes.data(),
                                    static_cast<tmsize_t>(packer.bytes.size())) >= 0;
      }
  }
  TIFFClose(tif);
  return ok;
}

// memcpy copies the bits without breaking aliasing rules; the 32 bits are zero-extended to 64.
inline uint64_t floatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline uint64_t doubleBits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
