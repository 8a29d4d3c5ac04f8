// The pixel sink that every image reader writes into.
#pragma once

#include <cstdint>

#include <kelocore.h>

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
};
