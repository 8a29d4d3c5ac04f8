// The header facts a tiled, mip-mapped OpenEXR texture needs before any tile is read.
#pragma once

#include <vector>

#include "imagefile/img_info.h"
#include "kelocore/color.h"
#include "runtime/error_chain.h"

struct ExrLevelInfo {
  int numXTiles = 0;
  int numYTiles = 0;
  int width = 0;
  int height = 0;
};

struct ExrTextureInfo {
  bool tiledMipmapped = false;
  bool roundUp = false;
  int tileWidth = 0;
  int tileHeight = 0;
  ImgWindow dataWindow;
  ImgWindow displayWindow;
  // Kept when the file has no range attributes.
  KUtils::AColor minValue{0.0f, 0.0f, 0.0f, 0.0f};
  KUtils::AColor maxValue{1.0f, 1.0f, 1.0f, 1.0f};
  std::vector<ExrLevelInfo> levels;

  const ExrLevelInfo& level(int i) const { return levels[static_cast<size_t>(i)]; }
};

// Fills the texture info from the file's header; the per-level records only for tiled files with
// mip-map levels. Code 2 for any OpenEXR failure (nothing printed), 3 for sizes out of range.
KUtils::ErrorChain ReadExrTextureInfo(const char* path, ExrTextureInfo& info);
