// A tiled OpenEXR texture's file: its path, header facts and tile reader.
#pragma once

#include <memory>
#include <string>

#include "bitmaps/pixels/img_buffer.h"
#include "imagefile/exr_texture_info.h"
#include "imagefile/exr_tile_reader.h"
#include "runtime/error_chain.h"

struct ExrTextureFile {
  // Reads one tile of one level and writes its whole tile size into the sink at level
  // coordinates. Code 2 (with OpenEXR's text on the standard error stream) when the tile cannot be
  // read; the reader stays usable for other tiles.
  KUtils::ErrorChain readTile(int tileX, int tileY, int level, ImgBuffer& sink);

  std::string path;
  ExrTextureInfo info;
  std::unique_ptr<ExrTileReader> reader = std::make_unique<ExrTileReader>();
};
