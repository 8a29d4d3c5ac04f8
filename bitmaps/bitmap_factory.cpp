/*
 * Picks a storage class for a picture file from its detected format and, for PNG and TIFF, from
 * its header's bits per channel, then makes an empty mip-map buffer of that class. The
 * 16-bit-to-8-bit switch is read from the environment at every probe, so a change between calls
 * takes effect at the next one.
 */
#include "bitmaps/bitmap_factory.h"

#include <cstdlib>
#include <new>

#include "bitmaps/mip_map_bmp_buf.h"
#include "bitmaps/mip_map_exr_buf.h"
#include "imagefile/format_detection.h"
#include "imagefile/png_reader.h"
#include "imagefile/tiff_reader.h"

namespace KUtils {

namespace {

bool sixteenBitAsEightBit() {
  const char* value = std::getenv("KELO_TEXTURES_LOAD_16BIT_AS_8BIT");
  return value && value[0] == '1';
}

// Bits per channel from a header, or 0 for a header that could not be read or has no channels.
template <class ReadInfo>
unsigned bitsPerChannel(ReadInfo readInfo, const char* path) {
  ImgInfo info;
  if (readInfo(path, info).isError() || info.channels == 0)
    return 0;
  // Integer division: 48 bits over 3 channels gives 16, and a 1-bit bilevel file gives 1.
  return static_cast<unsigned>(info.bitsPerPixel) / static_cast<unsigned>(info.channels);
}

}  // namespace

int probeBitmapType(const char* path) {
  const bool eightBitOnly = sixteenBitAsEightBit();
  switch (DetectImageFileType(path)) {
    case IMAGE_FILE_EXR:
      return STORAGE_EXR;
    case IMAGE_FILE_PNG:
      return bitsPerChannel(ReadPngInfo, path) == 16 && !eightBitOnly ? STORAGE_RGB64 : STORAGE_RGB32;
    case IMAGE_FILE_TIFF: {
      const unsigned bits = bitsPerChannel(ReadTiffInfo, path);
      // Any depth of 32 or more, float or integer, goes to float colour. Exactly 16 goes to 64-bit
      // and exactly 8 to 32-bit. Every other depth, including 0 for an unreadable header, goes to
      // RGBE.
      if (bits >= 32)
        return STORAGE_ACOLOR;
      if (bits == 16)
        return eightBitOnly ? STORAGE_RGB32 : STORAGE_RGB64;
      return bits == 8 ? STORAGE_RGB32 : STORAGE_RGBE32;
    }
    case IMAGE_FILE_HDR:
    case IMAGE_FILE_SGI:
    case IMAGE_FILE_PIC:
      return STORAGE_RGBE32;
    default:  // BMP, JPEG, Targa, PSD, unrecognised or missing
      return STORAGE_RGB32;
  }
}

BmpFloatBuf* createMipMapBuffer(TileCache* tileCache, ThreadSlots* threadSlots, const char* path) {
  switch (probeBitmapType(path)) {
    case STORAGE_RGB32:
      return new (std::nothrow) MipMapBmpBuf<RGB32Bmp>();
    case STORAGE_RGBE32:
      return new (std::nothrow) MipMapBmpBuf<RGBE32Bmp>();
    case STORAGE_RGB64:
      return new (std::nothrow) MipMapBmpBuf<RGB64Bmp>();
    case STORAGE_ACOLOR:
      return new (std::nothrow) MipMapBmpBuf<AColorBmp>();
    default:
      // Every class but the four bitmap classes reaches this branch, which in practice means the
      // EXR class; only this buffer keeps the cache and slot provider.
      return new (std::nothrow) MipMapEXRBuf<AColorEXR>(tileCache, threadSlots);
  }
}

}  // namespace KUtils
