// A pixel sink for the path-based fuzz targets: the reader writes into a real array (so its fast row paths run),
// but sizes beyond a small cap are refused as a machine without the memory would refuse them. The fuzzer then
// spends its time on the decoders instead of on legitimately huge images.
#pragma once

#include <cstdint>

#include "bitmaps/pixels/img_buffer.h"

namespace fuzzing {

constexpr int64_t kMaxFuzzPixels = int64_t(1) << 22;

class CappedSink final : public ImgBuffer {
 public:
  explicit CappedSink(ImgBuffer& array) : array_(array) {}

  bool setSize(int width, int height) override {
    if (int64_t(width) * int64_t(height) > kMaxFuzzPixels) return false;
    return array_.setSize(width, height);
  }
  bool allocate() override { return array_.allocate(); }
  void freeData() override { array_.freeData(); }
  void setPixelARGB(int x, int y, uint32_t argb) override { array_.setPixelARGB(x, y, argb); }
  void setPixelRGBA(int x, int y, const KUtils::AColor& color) override { array_.setPixelRGBA(x, y, color); }
  void setRowARGB(int x, int y, int count, const uint32_t* argb) override { array_.setRowARGB(x, y, count, argb); }
  void setRowRGBA(int x, int y, int count, const KUtils::AColor* colors) override {
    array_.setRowRGBA(x, y, count, colors);
  }
  uint32_t* packedRowStorage(int y) override { return array_.packedRowStorage(y); }
  void packedRowStored(int x, int y, int count, const KUtils::PackedBounds& bounds) override {
    array_.packedRowStored(x, y, count, bounds);
  }
  void packedRowStored(int x, int y, int count, const KUtils::AColor& lowest, const KUtils::AColor& highest) override {
    array_.packedRowStored(x, y, count, lowest, highest);
  }

 private:
  ImgBuffer& array_;
};

}  // namespace fuzzing
