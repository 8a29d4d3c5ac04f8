// One tiled OpenEXR texture's open file and one-tile buffer, shared by all its tiles.
#pragma once

#include <ImfArray.h>
#include <ImfRgba.h>
#include <ImfTiledRgbaFile.h>

#include <memory>

#include "runtime/critical_section.h"

class ExrTileReader {
 public:
  // Makes the tile buffer and opens the file; on an exception nothing changes.
  void open(int tileWidth, int tileHeight, const char* path);

  KUtils::CriticalSection lock{KUtils::CriticalSection::initSpin};  // serialises opening and every tile read
  std::unique_ptr<Imf::Array2D<Imf::Rgba>> tileBuffer;
  std::unique_ptr<Imf::TiledRgbaInputFile> file;
  int opened = 0;
};
