// A pixel sink for tests and fuzz targets: keeps the pixels in plain arrays and counts every write
// that falls outside the allocated image (or comes before allocation) instead of making it.
#pragma once

#include <cstdint>
#include <vector>

#include "bitmaps/pixels/image_limits.h"
#include "bitmaps/pixels/img_buffer.h"

class CheckedSink : public ImgBuffer {
 public:
  // Allocation of more than maxPixels fails, as it would on a machine without the memory.
  explicit CheckedSink(int64_t maxPixels = int64_t(1) << 26) : maxPixels_(maxPixels) {}

  bool setSize(int width, int height) override {
    if (!KUtils::imageSizeFits(width, height))
      return false;
    width_ = width;
    height_ = height;
    return true;
  }
  bool allocate() override {
    freeData();
    const int64_t area = int64_t(width_) * height_;
    if (area > maxPixels_)
      return false;
    argb_.assign(size_t(area), 0);
    rgba_.assign(size_t(area), KUtils::AColor());
    allocated_ = true;
    return true;
  }
  void freeData() override {
    argb_.clear();
    rgba_.clear();
    allocated_ = false;
  }
  void setPixelARGB(int x, int y, uint32_t colour) override {
    if (inside(x, y))
      argb_[index(x, y)] = colour;
  }
  void setPixelRGBA(int x, int y, const KUtils::AColor& colour) override {
    if (inside(x, y))
      rgba_[index(x, y)] = colour;
  }

  int width() const { return width_; }
  int height() const { return height_; }
  bool allocated() const { return allocated_; }
  int64_t strayWrites() const { return strayWrites_; }
  uint32_t argb(int x, int y) const { return argb_[index(x, y)]; }
  const KUtils::AColor& rgba(int x, int y) const { return rgba_[index(x, y)]; }
  // Every pixel in rows from the top, as 0xAARRGGBB values.
  const std::vector<uint32_t>& argbPixels() const { return argb_; }

 private:
  bool inside(int x, int y) {
    const bool ok = allocated_ && x >= 0 && y >= 0 && x < width_ && y < height_;
    strayWrites_ += !ok;
    return ok;
  }
  size_t index(int x, int y) const { return size_t(y) * size_t(width_) + size_t(x); }

  int64_t maxPixels_;
  int width_ = 0;
  int height_ = 0;
  bool allocated_ = false;
  int64_t strayWrites_ = 0;
  std::vector<uint32_t> argb_;
  std::vector<KUtils::AColor> rgba_;
};
