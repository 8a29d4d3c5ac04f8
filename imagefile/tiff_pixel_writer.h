// Places converted TIFF pixels in the sink, by strip row or tile, following the Orientation tag.
#pragma once

#include "bitmaps/img_buffer.h"
#include "kelocore/color.h"

class TiffPixelWriter {
 public:
  // Orientations 5 to 8 mirror like 1 to 4 and are not transposed; values outside 1 to 8 place
  // pixels as orientation 1 does.
  TiffPixelWriter(ImgBuffer& sink, int width, int height, int orientation)
      : sink(sink), width(width), height(height),
        mirrorX(orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7),
        mirrorY(orientation == 3 || orientation == 4 || orientation == 7 || orientation == 8) {}

  void setRow(int dataRow) { row = dataRow; }

  void setTile(int originX, int originY, int tileW, int tileH) {
    tiled = true;
    tileX = originX;
    tileY = originY;
    clipWidth = tileW < width - originX ? tileW : width - originX;
    clipHeight = tileH < height - originY ? tileH : height - originY;
  }

  int tileClipWidth() const { return clipWidth; }
  int tileClipHeight() const { return clipHeight; }

  // Column c of data row r: (c, row) for strips, (tileX + c, tileY + r) for tiles.
  void write(int c, int r, const KUtils::AColor& colour) {
    int x = tiled ? tileX + c : c;
    int y = tiled ? tileY + r : row;
    if (mirrorX)
      x = width - 1 - x;
    if (mirrorY)
      y = height - 1 - y;
    sink.setPixelRGBA(x, y, colour);
  }

 private:
  ImgBuffer& sink;
  int row = 0;
  int width, height;
  bool tiled = false;
  int tileX = 0, tileY = 0;
  int clipWidth = 0, clipHeight = 0;
  bool mirrorX, mirrorY;
};
