#include "imagefile/exr_chunk_check.h"

#include <openexr.h>

#include <cstdint>

#include "imagefile/exr_read_ahead_file.h"
#include "imagefile/inflate_limits.h"

namespace {

// How many times its packed size a chunk unpacks to at most; 0 when there is no useful bound.
uint64_t maxUnpackRatio(exr_compression_t compression) {
  switch (compression) {
    case EXR_COMPRESSION_NONE: return 1;
    case EXR_COMPRESSION_RLE: return 64;  // a run of at most 128 bytes in two
    case EXR_COMPRESSION_ZIPS:
    case EXR_COMPRESSION_ZIP: return maxInflateRatio;
    case EXR_COMPRESSION_PXR24: return maxInflateRatio * 4 / 3;  // floats are packed to 24 bits first
    case EXR_COMPRESSION_B44:
    case EXR_COMPRESSION_B44A: return 11;  // a flat 4 x 4 block of halves in 3 bytes
    default: return 0;
  }
}

void ignoreError(exr_const_context_t, exr_result_t, const char*) {}

// The core reader's context on a file read ahead.
class ExrContext {
 public:
  explicit ExrContext(const char* path) : file(path) {
    exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
    init.error_handler_fn = ignoreError;
    file.attach(init);
    if (!file.isOpen() || exr_start_read(&context, path, &init) != EXR_ERR_SUCCESS)
      context = nullptr;
  }
  ExrContext(const ExrContext&) = delete;
  ExrContext& operator=(const ExrContext&) = delete;
  ~ExrContext() {
    if (context)
      exr_finish(&context);
  }

  ExrReadAheadFile file;
  exr_context_t context = nullptr;
};

}  // namespace

bool exrChunksCanHoldTheirPixels(const char* path) {
  const ExrContext exr(path);
  const exr_context_t c = exr.context;
  exr_compression_t compression;
  exr_storage_t storage;
  if (!c || exr_get_compression(c, 0, &compression) != EXR_ERR_SUCCESS ||
      exr_get_storage(c, 0, &storage) != EXR_ERR_SUCCESS)
    return true;
  // Every chunk has an entry of 8 bytes in the offset table: a file too small for the table is refused
  // before its chunks are asked for, one by one.
  int32_t chunkCount = 0;
  if (exr_get_chunk_count(c, 0, &chunkCount) == EXR_ERR_SUCCESS && exr.file.byteCount() >= 0 &&
      int64_t{chunkCount} * 8 > exr.file.byteCount())
    return false;
  const uint64_t ratio = maxUnpackRatio(compression);
  if (ratio == 0)
    return true;
  // Small chunks keep some slack for the packed data's own framing.
  const uint64_t slack = ratio > 1 ? inflateSlack : 0;
  // The first chunk that cannot be read ends the check: the library reports it when it gets there.
  exr_chunk_info_t chunk;
  const auto holds = [&] { return chunk.unpacked_size <= chunk.packed_size * ratio + slack; };
  if (storage == EXR_STORAGE_SCANLINE) {
    int32_t lines = 0;
    exr_attr_box2i_t window;
    if (exr_get_scanlines_per_chunk(c, 0, &lines) != EXR_ERR_SUCCESS || lines < 1 ||
        exr_get_data_window(c, 0, &window) != EXR_ERR_SUCCESS)
      return true;
    for (int64_t y = window.min.y; y <= window.max.y; y += lines) {
      if (exr_read_scanline_chunk_info(c, 0, static_cast<int>(y), &chunk) != EXR_ERR_SUCCESS)
        return true;
      if (!holds())
        return false;
    }
    return true;
  }
  int32_t levelsX = 0, levelsY = 0;
  uint32_t tileWidth = 0, tileHeight = 0;
  exr_tile_level_mode_t levelMode;
  exr_tile_round_mode_t roundMode;
  if (storage != EXR_STORAGE_TILED || exr_get_tile_levels(c, 0, &levelsX, &levelsY) != EXR_ERR_SUCCESS ||
      exr_get_tile_descriptor(c, 0, &tileWidth, &tileHeight, &levelMode, &roundMode) != EXR_ERR_SUCCESS ||
      tileWidth == 0 || tileHeight == 0)
    return true;
  for (int ly = 0; ly < levelsY; ++ly)
    for (int lx = 0; lx < levelsX; ++lx) {
      int32_t width = 0, height = 0;
      if ((levelMode != EXR_TILE_RIPMAP_LEVELS && lx != ly) ||
          exr_get_level_sizes(c, 0, lx, ly, &width, &height) != EXR_ERR_SUCCESS)
        continue;
      const int64_t columns = (int64_t{width} + tileWidth - 1) / tileWidth;
      const int64_t rows = (int64_t{height} + tileHeight - 1) / tileHeight;
      for (int64_t ty = 0; ty < rows; ++ty)
        for (int64_t tx = 0; tx < columns; ++tx) {
          if (exr_read_tile_chunk_info(c, 0, static_cast<int>(tx), static_cast<int>(ty), lx, ly, &chunk) !=
              EXR_ERR_SUCCESS)
            return true;
          if (!holds())
            return false;
        }
    }
  return true;
}
