// Places converted TIFF pixels in the sink, by strip row or tile, following the Orientation tag.
#pragma once

#include "bitmaps/pixels/img_buffer.h"
#include "kelocore/color.h"

// Orientations 5 to 8 store the picture's columns as rows: the picture is the data transposed.
inline bool tiffTransposes(int orientation) { return orientation >= 5 && orientation <= 8; }

class TiffPixelWriter {
 public:
  // width and height are the data's, as the file stores it. A data pixel (c, r) is mirrored first
  // (columns for orientations 2, 3, 7, 8; rows for 3, 4, 6, 7) and then, for 5 to 8, transposed:
  // the sink is then height wide and width high. Values outside 1 to 8 place pixels as 1 does.
  TiffPixelWriter(ImgBuffer& sink, int width, int height, int orientation)
      : sink(sink), width(width), height(height), transposed(tiffTransposes(orientation)),
        mirrorColumns(orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8),
        mirrorRows(orientation == 3 || orientation == 4 || orientation == 6 || orientation == 7) {}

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
    const int c0 = firstColumn(), dataRow = rowOf(r);
    if (!mirrorColumns && !transposed) {
      sink.setRowRGBA(c0, placedRow(dataRow), count, colours);
      return;
    }
    // Mirrored or transposed rows go pixel by pixel in the file's order.
    const int rowAt = placedRow(dataRow);
    for (int c = 0; c < count; ++c) {
      const int column = mirrorColumns ? width - 1 - (c0 + c) : c0 + c;
      if (transposed)
        sink.setPixelRGBA(rowAt, column, colours[c]);
      else
        sink.setPixelRGBA(column, rowAt, colours[c]);
    }
  }

  // Where data row r goes as packed pixels in the sink's own storage, when the sink keeps its rows so
  // and the row lands in one sink row unmirrored; null otherwise. packedRowStored(r, count, lowest,
  // highest) records a row put there, given the per-channel bounds of the colours its pixels stand for.
  uint32_t* packedRowTarget(int r) {
    if (mirrorColumns || transposed)
      return nullptr;
    uint32_t* storage = sink.packedRowStorage(placedRow(rowOf(r)));
    return storage ? storage + firstColumn() : nullptr;
  }
  void packedRowStored(int r, int count, const KUtils::AColor& lowest, const KUtils::AColor& highest) {
    sink.packedRowStored(firstColumn(), placedRow(rowOf(r)), count, lowest, highest);
  }

 private:
  int firstColumn() const { return tiled ? tileX : 0; }
  int rowOf(int r) const { return tiled ? tileY + r : row; }
  // The data row after mirroring: a sink row, or a sink column when transposed.
  int placedRow(int dataRow) const { return mirrorRows ? height - 1 - dataRow : dataRow; }

  ImgBuffer& sink;
  int row = 0;
  int width, height;
  bool tiled = false;
  int tileX = 0, tileY = 0;
  int clipWidth = 0, clipHeight = 0;
  bool transposed, mirrorColumns, mirrorRows;
};
