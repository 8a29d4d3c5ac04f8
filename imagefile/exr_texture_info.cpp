/*
 * Fills a texture's info from an OpenEXR header: the data and display windows, the value range,
 * and, for mipmapped tiled files, the tile size, rounding mode and each level's tile counts and
 * size. The header is checked against the size limits before the library opens the file, and the
 * windows and tile size are checked again after. An out-of-range size gives the format error, and
 * any exception from the library gives the read error.
 */
#include "imagefile/exr_texture_info.h"

#include <ImfHeader.h>
#include <ImfRgbaFile.h>
#include <ImfStandardAttributes.h>
#include <ImfTiledRgbaFile.h>

#include <algorithm>
#include <exception>

#include "bitmaps/pixels/image_limits.h"
#include "imagefile/exr_glue.h"
#include "imagefile/exr_header_check.h"

namespace {

// "minValue"/"maxValue" set all four channels; the vector forms override them and put the
// smallest or largest component in alpha.
void readRange(const Imf::Header& header, ExrTextureInfo& info) {
  if (const auto* v = header.findTypedAttribute<Imf::FloatAttribute>("minValue"))
    info.minValue = KUtils::AColor(v->value(), v->value(), v->value(), v->value());
  if (const auto* v = header.findTypedAttribute<Imf::FloatAttribute>("maxValue"))
    info.maxValue = KUtils::AColor(v->value(), v->value(), v->value(), v->value());
  // Checked after the scalar forms, so a vector form wins: minValueVec (0.2, 0.1, 0.4) gives alpha
  // 0.1.
  if (const auto* v = header.findTypedAttribute<Imf::V3fAttribute>("minValueVec")) {
    const Imath::V3f& c = v->value();
    info.minValue = KUtils::AColor(c.x, c.y, c.z, std::min({c.x, c.y, c.z}));
  }
  if (const auto* v = header.findTypedAttribute<Imf::V3fAttribute>("maxValueVec")) {
    const Imath::V3f& c = v->value();
    info.maxValue = KUtils::AColor(c.x, c.y, c.z, std::max({c.x, c.y, c.z}));
  }
}

// Header part; returns the format error for sizes out of range.
int readHeaderFacts(const char* path, ExrTextureInfo& info) {
  // This runs before the library reads the header, so sizes it would allocate for are refused
  // first.
  if (!exrHeaderWithinLimits(path))
    return KUtils::IMG_ERROR_FORMAT;
  Imf::RgbaInputFile file(path, exrThreadCount());
  const Imf::Header& header = file.header();
  if (!exrBoxSizeAcceptable(file.dataWindow()))
    return KUtils::IMG_ERROR_FORMAT;
  info.tiledMipmapped = false;
  // One-level and rip-mapped tiles leave tiledMipmapped false and the tile size as it was.
  if (header.hasTileDescription()) {
    const Imf::TileDescription& tiles = header.tileDescription();
    if (tiles.mode == Imf::MIPMAP_LEVELS) {
      if (!KUtils::isReadableImageSize(tiles.xSize, tiles.ySize))
        return KUtils::IMG_ERROR_FORMAT;
      info.tileWidth = static_cast<int>(tiles.xSize);
      info.tileHeight = static_cast<int>(tiles.ySize);
      info.roundUp = tiles.roundingMode == Imf::ROUND_UP;
      info.tiledMipmapped = true;
    }
  }
  info.dataWindow = toImgWindow(file.dataWindow());
  info.displayWindow = toImgWindow(file.displayWindow());
  readRange(header, info);
  return KUtils::IMG_ERROR_NONE;
}

// The file is opened a second time as tiled. Each level is stored as tile counts across and down,
// then its width and height.
void readLevels(const char* path, ExrTextureInfo& info) {
  Imf::TiledRgbaInputFile file(path, exrThreadCount());
  const int count = file.numLevels();
  info.levels.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    info.levels[static_cast<size_t>(i)] = {file.numXTiles(i), file.numYTiles(i), file.levelWidth(i), file.levelHeight(i)};
}

}  // namespace

KUtils::ErrorChain ReadExrTextureInfo(const char* path, ExrTextureInfo& info) {
  try {
    // When a later step fails, info may already hold the values set before it.
    const int code = readHeaderFacts(path, info);
    if (code != KUtils::IMG_ERROR_NONE)
      return KUtils::ErrorChain::make(code);
    if (info.tiledMipmapped)
      readLevels(path, info);
  } catch (const std::exception&) {
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_READ);
  }
  return {};
}
