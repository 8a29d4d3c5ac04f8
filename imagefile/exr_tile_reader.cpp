/*
 * Builds the tile buffer and the open file into locals first, so a throwing constructor leaves the
 * members unchanged.
 */
#include "imagefile/exr_tile_reader.h"

#include "imagefile/exr_glue.h"

void ExrTileReader::open(int tileWidth, int tileHeight, const char* path) {
  auto buffer = std::make_unique<Imf::Array2D<Imf::Rgba>>(tileHeight, tileWidth);
  auto input = std::make_unique<Imf::TiledRgbaInputFile>(path, exrThreadCount());
  tileBuffer = std::move(buffer);
  file = std::move(input);
}
