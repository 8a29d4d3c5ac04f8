// The pixel sink that every image reader writes into.
#pragma once

#include <cstdint>

#include <kelocore.h>

#include "bitmaps/pixels/packed_bounds.h"

class ImgBuffer {
 public:
  virtual ~ImgBuffer() = default;
  // Records the size; false (size unchanged) for a side below zero or an image beyond the limits of
  // image_limits.h. Allocates nothing.
  virtual bool setSize(int width, int height) = 0;
  // Zero-filled storage for the recorded size; false when it cannot be had (the sink is then empty).
  virtual bool allocate() = 0;
  virtual void freeData() = 0;
  virtual void setPixelARGB(int x, int y, uint32_t argb) = 0;
  virtual void setPixelRGBA(int x, int y, const KUtils::AColor& color) = 0;

  // `count` pixels of row y from column x on, stored exactly as the per-pixel setters would store them
  // one by one. Readers deliver whole rows so that a sink storing rows contiguously can take a row at
  // once instead of paying a call per pixel.
  virtual void setRowARGB(int x, int y, int count, const uint32_t* argb) {
    for (int i = 0; i < count; ++i)
      setPixelARGB(x + i, y, argb[i]);
  }
  virtual void setRowRGBA(int x, int y, int count, const KUtils::AColor* colors) {
    for (int i = 0; i < count; ++i)
      setPixelRGBA(x + i, y, colors[i]);
  }

  // The storage of all of row y as packed 0xAARRGGBB pixels, when the sink keeps the row so in one
  // piece; null otherwise. A reader may decode pixels x .. x + count - 1 straight into it, sparing a
  // copy, and then calls packedRowStored(x, y, count, bounds) with the per-byte bounds of the pixels
  // put there (the packers give them for free), which records what setRowARGB would have.
  virtual uint32_t* packedRowStorage(int /*y*/) { return nullptr; }
  virtual void packedRowStored(int /*x*/, int /*y*/, int /*count*/, const KUtils::PackedBounds& /*bounds*/) {}
  // The same for pixels that stand for colours other than their bytes decoded (a reader that scales its
  // samples its own way): `lowest` and `highest` are the per-channel bounds of those colours, which
  // records what setRowRGBA of them would have.
  virtual void packedRowStored(int /*x*/, int /*y*/, int /*count*/, const KUtils::AColor& /*lowest*/,
                               const KUtils::AColor& /*highest*/) {}
};
