// Writes OpenEXR fixtures for the tests with OpenEXR's own writers.
#pragma once

#include <ImfArray.h>
#include <ImfHeader.h>
#include <ImfRgbaFile.h>
#include <ImfTiledRgbaFile.h>

#include <functional>
#include <string>

// The colour of pixel (x, y) of a level, in that level's coordinates.
using ExrPixelFn = std::function<Imf::Rgba(int x, int y, int level)>;

// A value every half represents exactly, distinct for small coordinates and levels.
inline Imf::Rgba exrPattern(int x, int y, int level) {
  return Imf::Rgba(static_cast<float>(x) * 0.5f, static_cast<float>(y) * 0.25f, static_cast<float>(level),
                   1.0f - static_cast<float>((x + y) % 4) * 0.125f);
}

// Builds the pixels in a buffer sized to the data window and indexed from zero, but asks the pixel
// function for absolute coordinates, so a window at (10, 20) gets exrPattern(10, 20, 0) in its
// first pixel.
inline void writeScanlineExr(const std::string& path, Imf::Header header, const ExrPixelFn& pixel) {
  const Imath::Box2i d = header.dataWindow();
  const int width = d.max.x - d.min.x + 1;
  const int height = d.max.y - d.min.y + 1;
  Imf::Array2D<Imf::Rgba> pixels(height, width);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[y][x] = pixel(d.min.x + x, d.min.y + y, 0);
  Imf::RgbaOutputFile file(path.c_str(), header, Imf::WRITE_RGBA);
  // OpenEXR addresses the frame buffer as base + x + y * width in absolute coordinates, so the
  // base is shifted back by the window origin: with min (10, 20) and width 100, pixel (10, 20)
  // lands on pixels[0][0]. min.y is widened first because -40000000 times 1006 is beyond an int.
  file.setFrameBuffer(&pixels[0][0] - d.min.x - static_cast<std::ptrdiff_t>(d.min.y) * width, 1, width);
  file.writePixels(height);
}

inline void writeTiledExr(const std::string& path, int width, int height, int tileWidth, int tileHeight,
                          Imf::LevelMode mode, Imf::LevelRoundingMode rounding, const ExrPixelFn& pixel,
                          Imf::Compression compression = Imf::ZIP_COMPRESSION) {
  Imf::Header header(width, height);
  header.compression() = compression;
  Imf::TiledRgbaOutputFile file(path.c_str(), header, Imf::WRITE_RGBA, tileWidth, tileHeight, mode, rounding);
  // Runs once for ONE_LEVEL and once per level for mipmaps, each level filled in its own
  // coordinates.
  for (int level = 0; level < file.numLevels(); ++level) {
    const int w = file.levelWidth(level);
    const int h = file.levelHeight(level);
    Imf::Array2D<Imf::Rgba> pixels(h, w);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        pixels[y][x] = pixel(x, y, level);
    // Level data windows here start at (0, 0), since the header is built from a width and height
    // alone, so the buffer needs no origin shift.
    file.setFrameBuffer(&pixels[0][0], 1, w);
    file.writeTiles(0, file.numXTiles(level) - 1, 0, file.numYTiles(level) - 1, level);
  }
}
