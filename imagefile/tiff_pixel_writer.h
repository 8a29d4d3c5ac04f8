// Places converted TIFF pixels in the sink, by strip row or tile, following the Orientation tag.
#pragma once

#include "bitmaps/pixels/img_buffer.h"
#include "bitmaps/pixels/packed_bounds.h"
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

  // Columns 0 .. count - 1 of data row r: from (0, row) for strips, (tileX, tileY + r) for tiles.
  void writeRow(int r, const KUtils::AColor* colours, int count) {
    const int x = targetX(), y = targetY(r);
    if (!mirrorX) {
      sink.setRowRGBA(x, y, count, colours);
      return;
    }
    // A mirrored row goes pixel by pixel in the file's order, so the sink sees what it always saw.
    for (int c = 0; c < count; ++c)
      sink.setPixelRGBA(width - 1 - (x + c), y, colours[c]);
  }

  // Where data row r goes as packed pixels in the sink's own storage, when the sink keeps its rows so
  // and the row is not mirrored; null otherwise. packedRowStored(r, count, bounds) records a row put
  // there, given the per-byte bounds of its pixels.
  uint32_t* packedRowTarget(int r) {
    if (mirrorX)
      return nullptr;
    uint32_t* storage = sink.packedRowStorage(targetY(r));
    return storage ? storage + targetX() : nullptr;
  }
  void packedRowStored(int r, int count, const KUtils::PackedBounds& bounds) {
    sink.packedRowStored(targetX(), targetY(r), count, bounds);
  }

 private:
  int targetX() const { return tiled ? tileX : 0; }
  int targetY(int r) const {
    const int y = tiled ? tileY + r : row;
    return mirrorY ? height - 1 - y : y;
  }

  ImgBuffer& sink;
  int row = 0;
  int width, height;
  bool tiled = false;
  int tileX = 0, tileY = 0;
  int clipWidth = 0, clipHeight = 0;
  bool mirrorX, mirrorY;
};
