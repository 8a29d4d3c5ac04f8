// The OpenEXR-backed bitmap buffer. A scan-line file is read whole and mip-mapped like any other
// picture; a tiled, mip-mapped file keeps its own levels in the file and its tiles are loaded on
// demand through the renderer's tile cache.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include <kelocore.h>
#include <kelocore/tile_cache.h>

#include "bitmaps/mip_map_bmp_buf.h"
#include "bitmaps/tiled_array2d.h"
#include "imagefile/exr_texture_file.h"

template <class T>
class MipMapEXRBuf;

template <>
class MipMapEXRBuf<AColorEXR> final : public KUtils::MipMapBmpFloatBuf {
  using AColor = KUtils::AColor;

 public:
  // Both may be null; without a tile cache a tiled file is read whole like a scan-line file.
  MipMapEXRBuf(KUtils::TileCache* cache, KUtils::ThreadSlots* slots) : tileCache(cache), threadSlots(slots) {}
  ~MipMapEXRBuf() override { freeData(); }

  void freeData() override;
  KUtils::ErrorChain loadFromPixels(const void*, int, int) override;
  KUtils::ErrorChain loadFromFile(const char* path, const char*, const char*, int, bool useWindows) override;
  bool isTiled() override { return tiled; }
  void alphaFromIntensity() override;
  void prepareLevels() override;
  AColor lookupNearest(float u, float v, int wrapMode) override;
  AColor lookupFiltered(float u, float v, int wrapMode) override;
  AColor lookupFilteredDeriv(float u, float v, float du, float dv, int wrapMode) override;
  bool setSize(int width, int height) override;
  int width() override;
  int height() override;
  float divisor() override { return 1.0f; }
  void getRange(AColor& minimum, AColor& maximum) override;
  int numLevels() override;
  const int* levelTexelCounts() override;
  const int* levelWidths() override;
  const int* levelHeights() override;
  AColor levelTexel(int x, int y, int level) override;
  void setFilterMode(int mode) override;

 private:
  bool isEmpty();
  KUtils::ErrorChain loadTiled(bool useWindows);
  KUtils::TiledArray2D<AColorEXR>* tiledLevel(int level);
  AColor fetchTile(KUtils::TiledArray2D<AColorEXR>& level, int x, int y, int slot);
  AColor lookupTiledAtLevel(int level, float u, float v, int wrapMode);

  // Scan-line pictures, and tiled ones read whole when there is no tile cache.
  MipMapBmpBuf<AColorEXR> scanlines;

  // Tiled pictures: the file and one array per file level, made when a lookup first needs it.
  bool tiled = false;
  ExrTextureFile file;
  int tiledWidth = 0;
  int tiledHeight = 0;
  bool tiledPrepared = false;
  int filterMode = 0;
  ImgWindow displayWindow;
  ImgWindow dataWindow;
  std::vector<int> texelCounts, widths, heights;
  std::vector<std::unique_ptr<KUtils::TiledArray2D<AColorEXR>>> levels;
  std::unique_ptr<std::atomic<int>[]> levelBuilt;
  KUtils::CriticalSection lock{KUtils::CriticalSection::init};  // serialises making level arrays

  KUtils::TileCache* tileCache;
  KUtils::ThreadSlots* threadSlots;
};
