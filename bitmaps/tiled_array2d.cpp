/*
 * Backs one mip level of a tiled EXR texture with a grid of tiles whose texels load and drop
 * separately. setSize fixes the level size, and makeTiles lays the grid out from it, so makeTiles
 * must come after setSize. tileAt maps a pixel to its tile, and texel maps it to its slot inside a
 * loaded tile. loadTile reads its tile through the file passed as context and returns its byte
 * size; unloadTile frees the texels and returns the same figure.
 */
#include "bitmaps/tiled_array2d.h"

#include <algorithm>
#include <new>

#include "bitmaps/pixels/image_limits.h"
#include "imagefile/exr_texture_file.h"

namespace KUtils {

std::size_t CTextureTile<AColorEXR>::loadTile(void*, void*, void* context) {
  // An already loaded tile is left as it is and reports no new bytes.
  if (pixels)
    return 0;
  const std::size_t count = static_cast<std::size_t>(owner.texelsPerTile);
  pixels.reset(new (std::nothrow) AColorEXR[count]);
  if (!pixels)
    return 0;
  // Row-major index: with 16 tiles across, index 35 is tile (3, 2).
  const int tileX = index % owner.tilesX;
  const int tileY = index / owner.tilesX;
  // A failed read keeps the allocation, zeroed, so the tile still counts as loaded and its bytes
  // are reported.
  if (static_cast<ExrTextureFile*>(context)->readTile(tileX, tileY, owner.level, owner).isError())
    std::fill(pixels.get(), pixels.get() + count, AColorEXR{0.0f, 0.0f, 0.0f, 0.0f});
  return count * sizeof(AColorEXR);
}

std::size_t CTextureTile<AColorEXR>::unloadTile() {
  if (!pixels)
    return 0;
  pixels.reset();
  return static_cast<std::size_t>(owner.texelsPerTile) * sizeof(AColorEXR);
}

bool TiledArray2D<AColorEXR>::setSize(int newWidth, int newHeight) {
  if (!imageSizeFits(newWidth, newHeight))
    return false;
  width = newWidth;
  height = newHeight;
  return true;
}

void TiledArray2D<AColorEXR>::freeData() {
  tiles.clear();
  texelsPerTile = 0;
}

bool TiledArray2D<AColorEXR>::makeTiles(int newTileWidth, int newTileHeight) {
  freeData();
  // Tile sizes come from the file: a tile is never larger than the largest picture.
  if (!isReadableImageSize(newTileWidth, newTileHeight))
    return false;
  tileWidth = newTileWidth;
  tileHeight = newTileHeight;
  // Rounded up so partial tiles at the right and bottom edges count: width 1000 with 64-wide tiles
  // gives (1000 + 63) / 64 = 16 columns.
  tilesX = (width + tileWidth - 1) / tileWidth;
  tilesY = (height + tileHeight - 1) / tileHeight;
  texelsPerTile = tileWidth * tileHeight;
  // A file with tiny tiles on a large level would make millions of tile records.
  constexpr int64_t maxTiles = int64_t(1) << 20;
  // The limit is 1,048,576 tiles; the product is taken in 64 bits so it cannot overflow before the
  // check.
  if (int64_t(tilesX) * tilesY > maxTiles) {
    texelsPerTile = 0;
    return false;
  }
  const int count = tilesX * tilesY;
  tiles.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    tiles.push_back(std::make_unique<CTextureTile<AColorEXR>>(i, *this));
  range.reset(1e18f, -1e18f);
  return true;
}

CTextureTile<AColorEXR>* TiledArray2D<AColorEXR>::tileAt(int x, int y) {
  // Casting to unsigned turns a negative coordinate into a huge one, so one comparison rejects
  // both sides of each axis.
  if (tiles.empty() || static_cast<unsigned>(x) >= static_cast<unsigned>(width) ||
      static_cast<unsigned>(y) >= static_cast<unsigned>(height))
    return nullptr;
  return tiles[static_cast<size_t>(x / tileWidth + (y / tileHeight) * tilesX)].get();
}

AColorEXR* TiledArray2D<AColorEXR>::texel(int x, int y) {
  CTextureTile<AColorEXR>* holder = tileAt(x, y);
  if (!holder || !holder->pixels)
    return nullptr;
  // Offset inside the tile, row-major: with 64-wide tiles, x = 70 lands in column 6 of its tile.
  return holder->pixels.get() + (x % tileWidth) + tileWidth * (y % tileHeight);
}

void TiledArray2D<AColorEXR>::setPixelARGB(int x, int y, uint32_t argb) {
  setPixelRGBA(x, y, decodeARGB(argb));
}

void TiledArray2D<AColorEXR>::setPixelRGBA(int x, int y, const AColor& color) {
  if (AColorEXR* target = texel(x, y)) {
    target->setColor(color);
    range.widen(color);
  }
}

}  // namespace KUtils
