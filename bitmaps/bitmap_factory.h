// Making a bitmap buffer for a named picture file: the file's content picks the pixel type that keeps
// its precision; the buffer comes back empty.
#pragma once

#include <kelocore/tile_cache.h>

#include "bitmaps/bmp_float_buf.h"

namespace KUtils {

// Storage classes of probeBitmapType.
enum BitmapStorage : int {
  STORAGE_RGB32 = 0,
  STORAGE_EXR = 1,
  STORAGE_RGBE32 = 2,
  STORAGE_RGB64 = 3,
  STORAGE_ACOLOR = 4,
};

// Reads at most the file's first bytes and, for PNG and TIFF, its header. A missing or unrecognised
// file is the 8-bit class. KELO_TEXTURES_LOAD_16BIT_AS_8BIT (first character "1") is read every time.
int probeBitmapType(const char* path);

// A new, empty buffer of the class the file probes to, or null when memory runs out. Only the OpenEXR
// buffer keeps the tile cache and slot provider (both may be null).
BmpFloatBuf* createMipMapBuffer(TileCache* tileCache, ThreadSlots* threadSlots, const char* path);

}  // namespace KUtils
