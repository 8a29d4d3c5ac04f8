// One mip level of a tiled OpenEXR texture: a pixel sink whose texels live in tiles that the
// renderer's tile cache loads from the file and drops again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <kelocore.h>

#include "bitmaps/pixels/channel_range.h"
#include "bitmaps/pixels/img_buffer_ex.h"
#include "bitmaps/pixels/pixel_types.h"

struct ExrTextureFile;

namespace KUtils {

template <class T>
class TiledArray2D;
template <class T>
class CTextureTile;

// One tile: its texels while loaded, null otherwise.
template <>
class CTextureTile<AColorEXR> final : public Resource {
 public:
  CTextureTile(int tileIndex, TiledArray2D<AColorEXR>& tileOwner) : index(tileIndex), owner(tileOwner) {}

  int resourceKind() override { return 1; }
  // Reads the tile from `context`, the ExrTextureFile it was registered with; a tile that cannot be
  // read is black and transparent until it is dropped.
  std::size_t loadTile(void* first, void* second, void* context) override;
  std::size_t unloadTile() override;
  int resourceWeight() override { return 8; }

  std::unique_ptr<AColorEXR[]> pixels;
  const int index;  // row-major among the level's tiles

 private:
  TiledArray2D<AColorEXR>& owner;
};

template <>
class TiledArray2D<AColorEXR> final : public ImgBufferEx<AColorEXR> {
 public:
  ~TiledArray2D() override { freeData(); }

  bool setSize(int newWidth, int newHeight) override;
  // Tiles are made by makeTiles; their texels come from the file.
  bool allocate() override { return true; }
  void freeData() override;
  void setPixelARGB(int x, int y, uint32_t argb) override;
  void setPixelRGBA(int x, int y, const AColor& color) override;
  void updateRange(const AColor& color) override { range.widen(color); }
  void getRange(AColor& minimum, AColor& maximum) override { range.get(minimum, maximum); }
  bool isEmpty() override { return tiles.empty(); }
  // Null unless (x, y) lies in the level and its tile is loaded.
  AColorEXR* texel(int x, int y) override;

  // Replaces the tiles with a fresh grid of unloaded tiles of the given size; false (no tiles) for a
  // tile size that is not positive or a grid too large to address.
  bool makeTiles(int newTileWidth, int newTileHeight);
  // The tile holding (x, y), or null outside the level.
  CTextureTile<AColorEXR>* tileAt(int x, int y);
  int tileCount() const { return static_cast<int>(tiles.size()); }
  CTextureTile<AColorEXR>& tile(int i) { return *tiles[static_cast<size_t>(i)]; }

  int level = 0;  // the file level this array shows
  int texelsPerTile = 0;
  int tileWidth = 0;
  int tileHeight = 0;
  int tilesX = 0;
  int tilesY = 0;

 private:
  int width = 0;
  int height = 0;
  std::vector<std::unique_ptr<CTextureTile<AColorEXR>>> tiles;
  ChannelRange range;
};

}  // namespace KUtils
