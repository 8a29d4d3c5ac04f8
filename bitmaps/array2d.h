// A two-dimensional array of pixels stored in chunks, so that a large image needs no single huge
// allocation. It keeps the per-channel range of every colour written since the last allocation.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "bitmaps/channel_range.h"
#include "bitmaps/chunk_memory.h"
#include "bitmaps/image_limits.h"
#include "bitmaps/img_buffer_ex.h"

namespace KUtils {

template <class T, int ChunkBytes = 0x100000>
class Array2D final : public ImgBufferEx<T> {
 public:
  static constexpr int chunkTexels = ChunkBytes / static_cast<int>(sizeof(T));

  Array2D() = default;
  ~Array2D() override { freeData(); }

  bool setSize(int newWidth, int newHeight) override {
    if (!imageSizeFits(newWidth, newHeight))
      return false;
    width = newWidth;
    height = newHeight;
    return true;
  }

  bool allocate() override {
    freeData();
    texelsPerChunk = chunkTexels;
    const int64_t count = static_cast<int64_t>(width) * height;
    if (count == 0)
      return true;
    const int64_t chunkCount = (count + chunkTexels - 1) / chunkTexels;
    chunks = new (std::nothrow) T*[chunkCount]();
    if (!chunks)
      return false;
    numChunks = static_cast<int>(chunkCount);
    storedTexels = count;
    for (int i = 0; i < numChunks; ++i) {
      chunks[i] = static_cast<T*>(allocateZeroedChunk(chunkBytes(i)));
      if (!chunks[i]) {
        freeData();
        return false;
      }
    }
    range.reset(1e18f, -1e18f);
    return true;
  }

  void freeData() override {
    if (chunks) {
      for (int i = 0; i < numChunks; ++i)
        freeZeroedChunk(chunks[i], chunkBytes(i));
      delete[] chunks;
      chunks = nullptr;
    }
    numChunks = 0;
    texelsPerChunk = 0;
    storedTexels = 0;
  }

  void setPixelARGB(int x, int y, uint32_t argb) override {
    constexpr float scale = 1.0f / 255.0f;
    const AColor color(static_cast<float>(argb >> 16 & 0xFF) * scale, static_cast<float>(argb >> 8 & 0xFF) * scale,
                       static_cast<float>(argb & 0xFF) * scale, static_cast<float>(argb >> 24) * scale);
    if (T* target = texel(x, y)) {
      target->setPacked(argb, color);
      range.widen(color);
    }
  }

  void setPixelRGBA(int x, int y, const AColor& color) override {
    if (T* target = texel(x, y)) {
      target->setColor(color);
      range.widen(color);
    }
  }

  void updateRange(const AColor& color) override { range.widen(color); }
  void getRange(AColor& minimum, AColor& maximum) override { range.get(minimum, maximum); }
  bool isEmpty() override { return chunks == nullptr; }

  T* texel(int x, int y) override {
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(width) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(height))
      return nullptr;
    // The size may have been set anew since the storage was made: never index past the storage.
    const int64_t index = static_cast<int64_t>(y) * width + x;
    if (index >= storedTexels)
      return nullptr;
    return chunks[index / chunkTexels] + index % chunkTexels;
  }

  int getWidth() const { return width; }
  int getHeight() const { return height; }
  int getNumChunks() const { return numChunks; }
  int getTexelsPerChunk() const { return texelsPerChunk; }

 private:
  // The last chunk holds only the texels still to place.
  size_t chunkBytes(int chunk) const {
    const int64_t remaining = storedTexels - static_cast<int64_t>(chunk) * chunkTexels;
    return static_cast<size_t>(remaining < chunkTexels ? remaining : chunkTexels) * sizeof(T);
  }

  int width = 0;
  int height = 0;
  int numChunks = 0;
  int texelsPerChunk = 0;
  T** chunks = nullptr;  // owned, as are the chunks
  int64_t storedTexels = 0;  // the storage's texel count; the size may change before it is freed
  ChannelRange range;
};

}  // namespace KUtils
